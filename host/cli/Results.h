// A session's results, all or nothing: every file is made in a new folder
// beside the target folder, and moved into place only when all are made. On
// any failure the target is left as it was and nothing new stays behind.
#pragma once

#include <string>
#include <vector>

namespace qxh {

// The files a session may leave in its folder: document.json, document.png,
// document.svg, dump.txt, panel.png and session.log.
extern const char* const kResultFiles[6];

class StagedResults {
public:
    StagedResults() = default;
    StagedResults(const StagedResults&) = delete;
    StagedResults& operator=(const StagedResults&) = delete;
    ~StagedResults() { abandon(); }

    // Makes the new folder beside `target` (and the folders above it that are
    // missing). False with a reason when `target` is something other than a
    // folder or the new folder cannot be made.
    // From here until commit() or abandon(), SIGINT and SIGTERM remove what
    // was made, as abandon() does, and end the process by the signal; so one
    // StagedResults at a time may be begun.
    bool begin(const std::string& target, std::string* error);
    // Where the result `name` is made meanwhile.
    std::string path(const std::string& name) const;
    // Moves every made file into the target: the whole folder when there was
    // none, else file by file, the previous results (the names above) set
    // aside first and put back on failure; other files in the target stay.
    // SIGINT and SIGTERM are held back meanwhile, and delivered when it is done.
    bool commit(std::string* error);
    // Removes what was made, and the folders made for it.
    void abandon();

private:
    std::string target_, staging_;
    std::vector<std::string> madeFolders_;  // outermost first
};

// The document's results in `folder`: document.json, dump.txt, document.svg
// and document.png at `scale` pixels per unit (meshes' grids drawn over the
// pictures when `grid`).
bool writeDocumentResults(const std::string& folder, bool grid, std::string* error, double scale = 1.0);

}  // namespace qxh
