// The document file's reader: JSON text, from memory, a file or a pipe, fed
// through the parser's events to the art reader (DocumentArtReader.h).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "host/HostCore.h"
#include "host/io/DocumentArtReader.h"
#include "host/io/DocumentIO.h"

namespace qxh {

using namespace docfile;

namespace {

// Art of an ended session may share an address with new art: forget the ids
// whenever a session starts.
void forgetIdsWithEachSession() {
    static const bool registered = [] {
        registerModule(
            "document file", [] { idTable().clear(); }, nullptr);
        return true;
    }();
    (void)registered;
}

// A read begins with a fresh document and no ids; a refused one leaves the
// same.
void startReading() {
    forgetIdsWithEachSession();
    idTable().clear();
    resetDocument();
}

void abandonReading() {
    idTable().clear();
    resetDocument();
}

// ---- bytes -----------------------------------------------------------------------

// Reads up to `size` bytes of `fd` into `into`, at `offset` or, when that is
// negative, where the file stands; again whenever a signal interrupts the
// read. Answers the bytes read, 0 at the end, -1 with errno on a failure.
ssize_t readSome(int fd, char* into, size_t size, off_t offset = -1) {
    for (;;) {
        const ssize_t n = offset < 0 ? ::read(fd, into, size) : ::pread(fd, into, size, offset);
        if (n >= 0 || errno != EINTR) return n;
    }
}

// A file's bytes for the parser, read a block at a time. A failed read ends
// them, with `error` set.
class FileBytes {
public:
    explicit FileBytes(int fd) : fd_(fd), block_(size_t(1) << 16) {}
    int error = 0;
    size_t nul = std::string::npos;  // the first NUL byte's offset, once read

    struct Iterator {
        using iterator_category = std::input_iterator_tag;
        using value_type = char;
        using difference_type = std::ptrdiff_t;
        using pointer = const char*;
        using reference = const char&;
        FileBytes* in;
        char operator*() const { return in->block_[in->at_]; }
        Iterator& operator++() {
            ++in->at_;
            return *this;
        }
        // Only "not at the end yet" is asked: the end iterator stands for all.
        bool operator!=(const Iterator&) const { return in->at_ < in->end_ || in->refill(); }
        bool operator==(const Iterator& other) const { return !(*this != other); }
    };
    Iterator begin() { return Iterator{this}; }
    Iterator end() { return Iterator{this}; }

private:
    int fd_;
    std::vector<char> block_;
    size_t at_ = 0, end_ = 0;
    size_t read_ = 0;  // bytes before the block
    bool ended_ = false;

    bool refill() {
        if (ended_) return false;
        const ssize_t n = readSome(fd_, block_.data(), block_.size());
        if (n <= 0) {
            if (n < 0) error = errno;
            ended_ = true;
            return false;
        }
        at_ = 0;
        end_ = size_t(n);
        if (nul == std::string::npos)
            if (const void* p = std::memchr(block_.data(), 0, end_))
                nul = read_ + size_t(static_cast<const char*>(p) - block_.data());
        read_ += end_;
        return true;
    }
};

// The text to read: held in memory, or a file read as it is parsed.
class Source {
public:
    explicit Source(const std::string& text) : text_(&text) {}
    explicit Source(int fd) : fd_(fd) {}

    int error = 0;  // errno of a failed read of the file
    // The parser takes a NUL byte outside a string for the end of the text:
    // where the first one is, when the parser read that far.
    size_t nul = std::string::npos;

    // Runs the parser over the whole text; false when it refused it.
    template <class Events>
    bool parse(Events& events) {
        if (text_) {
            nul = text_->find('\0');
            return json::sax_parse(*text_, &events);
        }
        if (::lseek(fd_, 0, SEEK_SET) < 0) {
            error = errno;
            return false;
        }
        FileBytes bytes(fd_);
        const bool parsed = json::sax_parse(bytes.begin(), bytes.end(), &events);
        error = bytes.error;
        nul = bytes.nul;
        return parsed;
    }

    // Line and column (1-based) of the offending byte, the parser's `byte`-th.
    void place(size_t byte, size_t& line, size_t& column) const {
        line = column = 1;
        const size_t end = byte == 0 ? 0 : byte - 1;
        auto count = [&](const char* p, size_t n) {
            for (size_t k = 0; k < n; ++k) {
                if (p[k] == '\n') {
                    ++line;
                    column = 1;
                } else {
                    ++column;
                }
            }
        };
        if (text_) {
            count(text_->data(), std::min(end, text_->size()));
            return;
        }
        std::vector<char> block(size_t(1) << 16);
        for (size_t done = 0; done < end;) {
            const ssize_t n = readSome(fd_, block.data(), std::min(block.size(), end - done), off_t(done));
            if (n <= 0) break;
            count(block.data(), size_t(n));
            done += size_t(n);
        }
    }

    std::string readError() const { return std::string("cannot read the file: ") + std::strerror(error); }

private:
    const std::string* text_ = nullptr;
    int fd_ = -1;
};

// ---- events ----------------------------------------------------------------------

// Reads the document from the parser's events as they come, so that the
// file's tree is never held whole. The document, its layers, groups and
// compound paths are followed member by member: when a container's list (the
// document's "layers", a layer's or a container's "children") begins, its
// members so far are read, and its elements come one by one. Every other
// art, and a container whose "children" come before its "type", is gathered
// into a tree of its own, read by the art reader and let go. With `whole`,
// the events only gather the whole document into it.
//
// The refusals are the art reader's, in its order, as long as no container
// gives a member after its list but the one its order reads after it (the
// document's "key"; the writer puts every other member first). Such a file
// is noted `reordered`, to be read again whole. After a refusal the rest of
// the text is still followed: malformed text and members given twice further
// on are named before it, and a reordered container further on sends the
// file to be read whole.
//
// Members given twice in one object are refused (the library would silently
// keep the last one). The check looks up the key in the object being
// gathered, so reading stays linear in the text; the place is worked out only
// for the refusal.
class EventReader {
public:
    EventReader(ArtReader* reader, json* whole) : reader_(reader), whole_(whole) {}

    // The parser's refusal: its message, and for malformed text the byte.
    std::string error;
    bool syntax = false;
    size_t byte = 0;
    std::string duplicate;    // "<pointer>: ..." for the first member given twice
    bool refused = false;     // the art reader refused the document:
    std::string refusal;      // "<pointer>: <reason>"
    bool reordered = false;   // a container gave a member after its list

    bool null() { return put(nullptr); }
    bool boolean(bool v) { return put(v); }
    bool number_integer(json::number_integer_t v) { return put(v); }
    bool number_unsigned(json::number_unsigned_t v) { return put(v); }
    bool number_float(json::number_float_t v, const std::string&) { return put(v); }
    bool string(std::string& v) { return put(std::move(v)); }
    bool binary(json::binary_t& v) { return put(std::move(v)); }

    bool start_object(std::size_t) { return open(json::value_t::object); }
    bool start_array(std::size_t) { return open(json::value_t::array); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool key(std::string& k) {
        Frame& f = frames_.back();
        json::object_t& object = *f.value->get_ptr<json::object_t*>();
        auto found = object.find(k);
        if (found != object.end()) {
            if (duplicate.empty())
                duplicate = Failure(member(pointerTo(frames_.size() - 1), k), "member " + inQuotes(k) + " is given twice")
                                .what();
            skipping_ = true;
            found->second = json();
        } else {
            found = object.emplace(std::move(k), json()).first;
        }
        f.member = &found->second;
        f.key = &found->first;
        if (f.streaming) {
            const char* after = orderOf(f.level).after;
            if (!after || *f.key != after) {
                reordered = true;
                skipping_ = true;
            }
        }
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const json::exception& e) {
        error = e.what();
        if (auto* p = dynamic_cast<const json::parse_error*>(&e)) {
            syntax = true;
            byte = p->byte;
        }
        return false;
    }

private:
    enum class Role : std::uint8_t {
        Value,      // part of a gathered tree
        Skipped,    // after a refusal: only names and places are kept
        Container,  // the document, a layer or art: members gathered until its list begins
        List,       // a container's list: its elements one by one
    };
    struct Frame {
        Role role = Role::Value;
        Level level = Level::Document;     // Container: its level; List: its container's
        json* value = nullptr;             // the object or array being made
        json own;                          // all but Value: the members or elements gathered
        json* member = nullptr;            // objects: the member being read
        const std::string* key = nullptr;  // and its name
        size_t count = 0;                  // arrays: the elements begun
        Place place;                       // Container: its own; List: the list's
        bool streaming = false;            // Container: its list has begun
    };
    ArtReader* reader_;
    json* whole_;
    std::deque<Frame> frames_;  // a deque keeps each frame's `own` in place
    bool skipping_ = false;     // a refusal or a reordered container: nothing more is read

    Frame& push(Role role, json::value_t type, Level level = Level::Document, Place place = Place()) {
        Frame& f = frames_.emplace_back();
        f.role = role;
        f.level = level;
        f.own = json(type);
        f.value = &f.own;
        f.place = std::move(place);
        return f;
    }
    void pushValue(json* value) {
        Frame& f = frames_.emplace_back();
        f.value = value;
    }

    void refuse(const Failure& e) {
        if (!refused) {
            refused = true;
            refusal = e.what();
        }
        skipping_ = true;
    }

    // Where the next value of a gathering frame goes: the end of an array,
    // or the member whose key came last.
    template <class V>
    json* slot(Frame& f, V&& v) {
        if (f.value->is_array()) {
            json::array_t& array = *f.value->get_ptr<json::array_t*>();
            array.emplace_back(std::forward<V>(v));
            return &array.back();
        }
        *f.member = json(std::forward<V>(v));
        return f.member;
    }

    template <class V>
    bool put(V&& v) {
        if (frames_.empty()) {
            if (whole_)
                *whole_ = json(std::forward<V>(v));
            else
                refuse(ArtReader::notAnObject(Level::Document, ""));
            return true;
        }
        Frame& f = frames_.back();
        if (f.value->is_array()) ++f.count;
        if (skipping_ || f.role == Role::Skipped) return true;
        if (f.role == Role::List)
            refuse(ArtReader::notAnObject(orderOf(f.level).elements, elementPlace(f.place, f.count - 1).at));
        else
            slot(f, std::forward<V>(v));
        return true;
    }

    bool open(json::value_t type) {
        const bool object = type == json::value_t::object;
        if (frames_.empty()) {
            if (whole_) {
                *whole_ = json(type);
                pushValue(whole_);
            } else if (object) {
                push(Role::Container, type, Level::Document);
            } else {
                refuse(ArtReader::notAnObject(Level::Document, ""));
                push(Role::Skipped, type);
            }
            return true;
        }
        Frame& f = frames_.back();
        if (f.value->is_array()) ++f.count;
        if (skipping_ || f.role == Role::Skipped) {
            push(Role::Skipped, type);
            return true;
        }
        try {
            if (f.role == Role::List) {
                const Level level = orderOf(f.level).elements;
                Place p = elementPlace(f.place, f.count - 1);
                if (!object) throw ArtReader::notAnObject(level, p.at);
                push(Role::Container, type, level, std::move(p));
                return true;
            }
            if (f.role == Role::Container && !object && *f.key == orderOf(f.level).list &&
                ArtReader::streams(f.level, f.own)) {
                f.streaming = true;
                ArtObject* art = reader_->begin(f.level, f.own, f.place);
                push(Role::List, type, f.level, listPlace(f.level, f.place, art));
                return true;
            }
            pushValue(slot(f, type));
        } catch (const Failure& e) {
            refuse(e);
            push(Role::Skipped, type);
        }
        return true;
    }

    bool close() {
        Frame& f = frames_.back();
        if (!skipping_) {
            try {
                if (f.role == Role::Container && f.streaming)
                    reader_->end(f.level, f.own, f.place);
                else if (f.role == Role::Container)
                    reader_->read(f.level, f.own, f.place);
                else if (f.role == Role::List)
                    ArtReader::checkList(f.level, true, f.count, f.place.at);
            } catch (const Failure& e) {
                refuse(e);
            }
        }
        frames_.pop_back();
        return true;
    }

    // Pointer of the container at depth `depth`: the frames above it name the way.
    std::string pointerTo(size_t depth) const {
        std::string at;
        for (size_t k = 0; k < depth; ++k) {
            const Frame& f = frames_[k];
            at = f.value->is_object() ? member(at, *f.key) : member(at, f.count - 1);
        }
        return at;
    }
};

std::string malformedAt(const Source& source, size_t byte, const std::string& what) {
    size_t line, column;
    source.place(byte, line, column);
    return "malformed JSON at line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + what;
}

// What the parser said of text it refused.
std::string parserRefusal(const EventReader& events, const Source& source) {
    if (events.syntax) {
        std::string what = events.error;
        size_t cut = what.find(": ", what.find("parse error"));
        if (cut != std::string::npos) what = what.substr(cut + 2);
        return malformedAt(source, events.byte, what);
    }
    std::string what = events.error;
    size_t cut = what.find("] ");
    return "malformed JSON: " + (cut == std::string::npos ? what : what.substr(cut + 2));
}

// ---- reading -----------------------------------------------------------------------

std::optional<std::string> load(const json& j, bool ownsTree) {
    startReading();
    ArtReader reader(ownsTree);
    try {
        reader.read(Level::Document, j, Place());
    } catch (const Failure& f) {
        abandonReading();
        return std::string(f.what());
    }
    idTable() = std::move(reader.ids);
    return std::nullopt;
}

// The document from its text, built as the text is parsed. A file whose
// containers give members after their lists is parsed again into one tree
// and read from it, so that it reads, or is refused, as the tree says.
std::optional<std::string> read(Source& source) {
    startReading();
    ArtReader reader(true);
    // Runs the parser over the whole text: what the file, the parser or a
    // member given twice refuses, first.
    auto parse = [&source](EventReader& events) -> std::optional<std::string> {
        const bool parsed = source.parse(events);
        if (source.error) return source.readError();
        if (!parsed) return parserRefusal(events, source);
        // Text that the parser took whole ends at the first NUL byte, if any:
        // what follows it is text after the document like any other.
        if (source.nul != std::string::npos)
            return malformedAt(source, source.nul + 1,
                               "syntax error while parsing value - unexpected NUL byte; expected end of input");
        if (!events.duplicate.empty()) return events.duplicate;
        return std::nullopt;
    };
    std::optional<std::string> failure;
    bool reordered = false;
    {
        EventReader events(&reader, nullptr);
        failure = parse(events);
        if (!failure && events.reordered)
            reordered = true;
        else if (!failure && events.refused)
            failure = events.refusal;
    }
    if (reordered) {
        json j;
        EventReader events(nullptr, &j);
        failure = parse(events);
        if (!failure) return load(j, true);
    }
    if (failure) {
        abandonReading();
        return failure;
    }
    idTable() = std::move(reader.ids);
    return std::nullopt;
}

}  // namespace

// ---- public ----------------------------------------------------------------------

std::optional<std::string> loadDocument(const nlohmann::json& j) { return load(j, false); }

std::optional<std::string> loadDocumentText(const std::string& text) {
    Source source(text);
    return read(source);
}

bool readDocumentFile(const std::string& path, std::string* error) {
    std::optional<std::string> failure;
    int e = 0;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st;
    if (fd < 0)
        e = errno;
    else if (fstat(fd, &st) != 0)
        e = errno;
    else if (S_ISDIR(st.st_mode))
        e = EISDIR;
    if (e == 0 && S_ISREG(st.st_mode)) {
        // Parsed as it is read: only the art is held, not the text.
        Source source(fd);
        failure = read(source);
    } else if (e == 0) {
        // A pipe or a device can be read only once: its text is held.
        std::string text;
        char buf[65536];
        ssize_t n;
        while ((n = readSome(fd, buf, sizeof buf)) > 0) text.append(buf, size_t(n));
        if (n < 0) {
            e = errno;
        } else {
            Source source(text);
            failure = read(source);
        }
    }
    if (fd >= 0) ::close(fd);
    if (e != 0) {
        abandonReading();
        failure = std::string("cannot read the file: ") + std::strerror(e);
    }
    if (failure && error) *error = *failure;
    return !failure;
}

ArtObject* findArtById(const std::string& id) {
    auto it = idTable().byId.find(id);
    return it != idTable().byId.end() && isLive(it->second) ? it->second : nullptr;
}

std::string artId(const ArtObject* art) {
    auto it = idTable().byArt.find(art);
    return it != idTable().byArt.end() && isLive(art) ? it->second : std::string();
}

}  // namespace qxh
