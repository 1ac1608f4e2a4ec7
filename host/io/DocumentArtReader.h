// The document reader's art half: the document, its layers and art read from
// JSON values, every member checked. The reader of the parser's events
// (DocumentRead.cpp) hands it a container's members before the container's
// list begins, then the list's elements one by one, and reads a whole value
// with it wherever the text leaves no other way; both follow the order below.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "host/io/DocumentFile.h"

namespace qxh::docfile {

// The levels of the file's tree that hold a list of the next level: the
// document its layers, a layer and a group or compound path their art.
enum class Level : std::uint8_t { Document, Layer, Art };

// How a container of a level is read: its members but the list and the one
// after it, then the list element by element, then that member. The list
// holds `elements`; the refusals name what each level must be.
struct ContainerOrder {
    const char* list;
    bool required;            // a missing list is refused
    const char* after;        // the member read after the list, or null
    Level elements;
    bool deeper;              // its elements are art one level deeper (a layer's children: level 1)
    const char* notAnObject;  // refusal of a container of this level that is not an object
    const char* notAList;     // refusal of a list that is not an array
    const char* empty;        // refusal of an empty list, or null
};
const ContainerOrder& orderOf(Level level);

// Where a container or an element stands in the file, and where its art goes.
struct Place {
    std::string at;               // its JSON pointer
    ArtObject* parent = nullptr;  // art: the layer or art it is placed in
    size_t index = 0;             // a layer: its index among the file's layers
    int depth = 0;                // art: its level below its layer
};
// The place of the list of a container of `level` at `p` whose art is `art`
// (null for the document), and the place of the list's element `i`.
Place listPlace(Level level, const Place& p, ArtObject* art);
Place elementPlace(const Place& list, size_t i);

// A JSON object whose members are checked against the names it may hold.
class Obj {
public:
    Obj(const json& j, std::string at, const std::vector<const char*>& allowed, const std::string& what = "");
    const json* get(const char* key) const {
        auto it = j_.find(key);
        return it == j_.end() ? nullptr : &*it;
    }
    const json& need(const char* key) const;
    std::string at(const char* key) const { return member(at_, key); }
    const std::string& at() const { return at_; }

private:
    const json& j_;
    std::string at_;
};

class ArtReader {
public:
    // With `ownsTree`, the values read are the reader's own to spend: each
    // grid's part goes once it is read, so that the part and the new mesh
    // are not both held whole.
    explicit ArtReader(bool ownsTree) : ownsTree_(ownsTree) {}

    IdTable ids;  // the ids the file gave

    // Reads `v` whole, a `level` at `p`.
    void read(Level level, const json& v, const Place& p);

    // A container read as its text comes: begin() reads the members before
    // its list (`members`, an object) and answers its art, null for the
    // document; end() reads what follows the list, `members` now holding
    // every member but the list's elements.
    ArtObject* begin(Level level, const json& members, const Place& p);
    void end(Level level, const json& members, const Place& p);
    // Whether a container with `members` so far reads its list as it comes:
    // the document and a layer always, art once its type names a group or a
    // compound path.
    static bool streams(Level level, const json& members);

    // The refusals of a container's shape: one that is not an object, and a
    // list that is not an array or is empty.
    static Failure notAnObject(Level level, const std::string& at);
    static void checkList(Level level, bool isArray, size_t count, const std::string& at);

private:
    bool ownsTree_;
    std::set<std::string> styleNames_;
    std::map<std::string, std::string> idPlace_;  // id -> where it was given

    // Checks a container's members and reads those before its list; `o`
    // holds them for the rest.
    ArtObject* open(Level level, const json& v, const Place& p, std::optional<Obj>& o);
    ArtObject* openArt(const json& v, const Place& p, std::optional<Obj>& o);
    void close(Level level, const Obj& o);
    void readHead(const Obj& o);
    void readKey(const Obj& o);
    void readStyles(const json& v, const std::string& at);
    void readCommon(const Obj& o, ArtObject* art);
    void readLeaf(const Obj& o, ArtObject* art);
    void readPath(const Obj& o, ArtObject* art);
};

// Line positions, straight grids and full grids (DocumentGridReader.cpp):
// the mesh of a "grid" member. `spent`, when given, is `v` itself, emptied
// once the grid's description is read.
std::unique_ptr<Mesh, MeshDeleter> readGrid(const json& v, const std::string& at, json* spent);

// Values every part of the file uses.
bool readBool(const json& v, const std::string& at);
double readNumber(const json& v, const std::string& at);
std::int64_t readInt(const json& v, const std::string& at, std::int64_t lo, std::int64_t hi);
Pt readPoint(const json& v, const std::string& at);
Color readColor(const json& v, const std::string& at);

}  // namespace qxh::docfile
