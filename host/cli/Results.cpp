#include "host/cli/Results.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "host/io/DocumentIO.h"
#include "host/io/Render.h"

namespace fs = std::filesystem;

namespace qxh {

const char* const kResultFiles[6] = {"document.json", "document.png", "document.svg",
                                     "dump.txt",      "panel.png",    "session.log"};

namespace {

bool fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

std::string reason(int e) { return std::strerror(e); }

// A new folder named after `target` in the same folder, so that renames into
// the target stay on one file system; inside the target when that folder
// cannot be written to.
std::string newFolderBeside(const fs::path& target, const char* kind, int* e) {
    for (const fs::path& where : {target.parent_path(), target}) {
        std::string tmpl = (where / ("." + target.filename().string() + "." + kind + ".XXXXXX")).string();
        std::vector<char> name(tmpl.begin(), tmpl.end());
        name.push_back('\0');
        if (mkdtemp(name.data())) return name.data();
        *e = errno;
    }
    return "";
}

bool present(const fs::path& p) {
    struct stat st;
    return ::lstat(p.c_str(), &st) == 0;
}

// What an interrupted session removes, kept where the signal handler reads it
// without allocating: the staging folder, and the innermost folder made above
// the target with how many were made (each is the next one's parent).
char gStaging[PATH_MAX];
char gMade[PATH_MAX];
size_t gMadeCount = 0;
volatile sig_atomic_t gArmed = 0;
const int kStopSignals[2] = {SIGINT, SIGTERM};
struct sigaction gPrevious[2];
bool gInstalled[2] = {false, false};

// Async-signal-safe. The staging folder is flat: results and the temporary
// files made beside them.
void removeStaged() {
    const int fd = ::open(gStaging, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        alignas(struct dirent64) char buf[4096];
        // Unlinking while reading may skip entries: read again until a pass removes nothing.
        for (bool removed = true; removed;) {
            removed = false;
            ::lseek(fd, 0, SEEK_SET);
            long n;
            while ((n = ::syscall(SYS_getdents64, fd, buf, sizeof buf)) > 0)
                for (long at = 0; at < n;) {
                    const auto* e = reinterpret_cast<const struct dirent64*>(buf + at);
                    at += e->d_reclen;
                    const char* name = e->d_name;
                    if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
                    if (::unlinkat(fd, name, 0) == 0) removed = true;
                }
        }
        ::close(fd);
    }
    ::rmdir(gStaging);
    for (size_t k = 0; k < gMadeCount; ++k) {
        ::rmdir(gMade);
        char* slash = std::strrchr(gMade, '/');
        if (!slash) break;
        *slash = 0;
    }
}

extern "C" void onStopSignal(int sig) {
    if (gArmed) {
        gArmed = 0;
        removeStaged();
    }
    // End by the signal itself (delivered when the handler returns), so that
    // a shell sees the status it expects.
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

// Holds SIGINT and SIGTERM back while the folders change, so the handler
// never sees them half-way; one that came meanwhile is delivered after.
class StopSignalsHeld {
public:
    StopSignalsHeld() {
        sigset_t set;
        sigemptyset(&set);
        for (int sig : kStopSignals) sigaddset(&set, sig);
        sigprocmask(SIG_BLOCK, &set, &old_);
    }
    ~StopSignalsHeld() { sigprocmask(SIG_SETMASK, &old_, nullptr); }
    StopSignalsHeld(const StopSignalsHeld&) = delete;
    StopSignalsHeld& operator=(const StopSignalsHeld&) = delete;

private:
    sigset_t old_;
};

// With the signals held: fills the buffers and installs the handler. A signal
// the caller ignores (a background job's SIGINT) stays ignored.
void arm(const std::string& staging, const std::vector<std::string>& made) {
    if (staging.size() >= sizeof gStaging || (!made.empty() && made.back().size() >= sizeof gMade)) return;
    std::memcpy(gStaging, staging.c_str(), staging.size() + 1);
    gMade[0] = 0;
    if (!made.empty()) std::memcpy(gMade, made.back().c_str(), made.back().size() + 1);
    gMadeCount = made.size();
    struct sigaction sa {};
    sa.sa_handler = onStopSignal;
    sigemptyset(&sa.sa_mask);
    for (int sig : kStopSignals) sigaddset(&sa.sa_mask, sig);
    for (int k = 0; k < 2; ++k) {
        gInstalled[k] = ::sigaction(kStopSignals[k], nullptr, &gPrevious[k]) == 0 &&
                        gPrevious[k].sa_handler != SIG_IGN &&
                        ::sigaction(kStopSignals[k], &sa, nullptr) == 0;
    }
    gArmed = 1;
}

// With the signals held: puts the previous handling back.
void disarm() {
    gArmed = 0;
    for (int k = 0; k < 2; ++k)
        if (gInstalled[k]) {
            ::sigaction(kStopSignals[k], &gPrevious[k], nullptr);
            gInstalled[k] = false;
        }
}

}  // namespace

bool StagedResults::begin(const std::string& target, std::string* error) {
    StopSignalsHeld held;
    abandon();
    fs::path t = fs::path(target).lexically_normal();
    if (t.filename().empty()) t = t.parent_path();  // "out/" names "out"
    std::error_code ec;
    if (fs::exists(t, ec) && !fs::is_directory(t, ec)) return fail(error, "cannot make folder " + target);
    // The folders above the target that are missing, made now and removed
    // again if the session fails.
    std::vector<fs::path> missing;
    for (fs::path p = t.parent_path(); !p.empty() && !fs::exists(p, ec); p = p.parent_path()) {
        missing.insert(missing.begin(), p);
        if (p == p.parent_path()) break;
    }
    for (const fs::path& p : missing) {
        if (::mkdir(p.c_str(), 0777) != 0 && errno != EEXIST) {
            int e = errno;
            abandon();
            return fail(error, "cannot make folder " + target + ": " + reason(e));
        }
        madeFolders_.push_back(p.string());
    }
    int e = 0;
    staging_ = newFolderBeside(t, "new", &e);
    if (staging_.empty()) {
        abandon();
        return fail(error, "cannot make folder " + target + ": " + reason(e));
    }
    ::chmod(staging_.c_str(), 0755);
    target_ = t.string();
    arm(staging_, madeFolders_);
    return true;
}

std::string StagedResults::path(const std::string& name) const { return (fs::path(staging_) / name).string(); }

bool StagedResults::commit(std::string* error) {
    if (staging_.empty()) return fail(error, "no results were begun");
    StopSignalsHeld held;
    const fs::path t(target_), s(staging_);
    if (!present(t)) {
        if (std::rename(s.c_str(), t.c_str()) != 0) return fail(error, "cannot write " + target_ + ": " + reason(errno));
        staging_.clear();
        madeFolders_.clear();
        disarm();
        return true;
    }
    // The target exists: set its previous results aside, move the new ones
    // in, and undo both on a failure.
    int e = 0;
    const std::string aside = newFolderBeside(t, "old", &e);
    if (aside.empty()) return fail(error, "cannot write " + target_ + ": " + reason(e));
    std::vector<std::string> setAside, placed;
    auto undo = [&] {
        for (const std::string& n : placed) std::rename((t / n).c_str(), (s / n).c_str());
        for (const std::string& n : setAside) std::rename((fs::path(aside) / n).c_str(), (t / n).c_str());
        ::rmdir(aside.c_str());
    };
    for (const char* n : kResultFiles) {
        if (!present(t / n)) continue;
        if (std::rename((t / n).c_str(), (fs::path(aside) / n).c_str()) != 0) {
            e = errno;
            undo();
            return fail(error, "cannot write " + (t / n).string() + ": " + reason(e));
        }
        setAside.push_back(n);
    }
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(s, ec)) {
        const std::string n = entry.path().filename().string();
        if (std::rename(entry.path().c_str(), (t / n).c_str()) != 0) {
            e = errno;
            undo();
            return fail(error, "cannot write " + (t / n).string() + ": " + reason(e));
        }
        placed.push_back(n);
    }
    if (ec) {
        undo();
        return fail(error, "cannot write " + target_ + ": " + ec.message());
    }
    fs::remove_all(aside, ec);
    ::rmdir(staging_.c_str());
    staging_.clear();
    madeFolders_.clear();
    disarm();
    return true;
}

void StagedResults::abandon() {
    StopSignalsHeld held;
    std::error_code ec;
    if (!staging_.empty()) fs::remove_all(staging_, ec);
    staging_.clear();
    for (auto it = madeFolders_.rbegin(); it != madeFolders_.rend(); ++it) ::rmdir(it->c_str());
    madeFolders_.clear();
    disarm();
}

bool writeDocumentResults(const std::string& folder, bool grid, std::string* error, double scale) {
    const fs::path dir(folder);
    return writeDocumentFile((dir / "document.json").string(), error) &&
           writeDumpFile((dir / "dump.txt").string(), error) &&
           renderPictures((dir / "document.svg").string(), (dir / "document.png").string(), error, scale, grid);
}

}  // namespace qxh
