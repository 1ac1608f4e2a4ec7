// resources/resources.list as the checks read it: the entries that apply to
// one build. Shared by the checks run here and the one run under Wine.
#pragma once

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace qxcheck {

struct Listed {
    std::string type, name;
    long id;           // 0: known by its name
    std::string file;  // path of the bytes
};

// A file column "@name" names a picture drawn at build time into
// `generatedDir`; the others are relative to the list's directory.
inline std::vector<Listed> ReadResourceList(const std::string& listPath, const std::string& flavour,
                                            const std::string& generatedDir) {
    std::ifstream in(listPath);
    if (!in) throw std::runtime_error("cannot open " + listPath);
    const std::string dir = listPath.substr(0, listPath.find_last_of("/\\") + 1);
    std::vector<Listed> out;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::vector<std::string> f;
        for (std::string w; fields >> w;) f.push_back(w);
        if (f.empty() || f[0][0] == '#') continue;
        if (f.size() < 4 || f.size() > 5) throw std::runtime_error("bad list line: " + line);
        if (f.size() == 5) {
            std::vector<std::string> only;
            std::istringstream names(f[4]);
            for (std::string n; std::getline(names, n, ',');) only.push_back(n);
            if (std::find(only.begin(), only.end(), flavour) == only.end()) continue;
        }
        const std::string file =
            f[3][0] == '@' ? generatedDir + "/" + f[3].substr(1) : dir + f[3];
        out.push_back({f[0], f[1], std::stol(f[2]), file});
    }
    return out;
}

inline std::vector<unsigned char> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + path);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)),
                                      std::istreambuf_iterator<char>());
}

}  // namespace qxcheck
