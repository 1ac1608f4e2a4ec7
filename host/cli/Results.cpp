#include "host/cli/Results.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

}  // namespace

bool StagedResults::begin(const std::string& target, std::string* error) {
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
    return true;
}

std::string StagedResults::path(const std::string& name) const { return (fs::path(staging_) / name).string(); }

bool StagedResults::commit(std::string* error) {
    if (staging_.empty()) return fail(error, "no results were begun");
    const fs::path t(target_), s(staging_);
    if (!present(t)) {
        if (std::rename(s.c_str(), t.c_str()) != 0) return fail(error, "cannot write " + target_ + ": " + reason(errno));
        staging_.clear();
        madeFolders_.clear();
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
    return true;
}

void StagedResults::abandon() {
    std::error_code ec;
    if (!staging_.empty()) fs::remove_all(staging_, ec);
    staging_.clear();
    for (auto it = madeFolders_.rbegin(); it != madeFolders_.rend(); ++it) ::rmdir(it->c_str());
    madeFolders_.clear();
}

bool writeDocumentResults(const std::string& folder, bool grid, std::string* error, double scale) {
    const fs::path dir(folder);
    return writeDocumentFile((dir / "document.json").string(), error) &&
           writeFileAtomically((dir / "dump.txt").string(), dumpDocument(), error) &&
           renderPictures((dir / "document.svg").string(), (dir / "document.png").string(), error, scale, grid);
}

}  // namespace qxh
