/*
 * Finds the address of a function the loaded library does not export. It reads the library's
 * 64-bit ELF file from disk and scans each SHT_SYMTAB section for a defined function symbol with
 * exactly the given name. The symbol's value is then added to the load base that dladdr reports.
 * readWhole supplies the bytes, and bounds checks against the file size turn a short or malformed
 * file into null.
 */
#include "host/cli/Probe.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace qxh {

namespace {

// The whole file, in one read of its size (more only if the read comes back
// short); empty when it cannot be read.
std::vector<char> readWhole(const std::string& path) {
    std::vector<char> file;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return file;
    struct stat st;
    // A failed fstat or a zero size leaves the vector empty, which the caller rejects as too small
    // for a header.
    if (::fstat(fd, &st) == 0 && st.st_size > 0) {
        file.resize(size_t(st.st_size));
        size_t got = 0;
        while (got < file.size()) {
            const ssize_t n = ::read(fd, file.data() + got, file.size() - got);
            // A read interrupted by a signal is simply retried; an error or end of file stops the
            // loop.
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += size_t(n);
        }
        // Shrinks the buffer to what was actually read, so a file truncated after fstat yields
        // fewer bytes rather than trailing zeros.
        file.resize(got);
    }
    ::close(fd);
    return file;
}

}  // namespace

void* findLocalSymbol(const std::string& path, const void* anySymbolInLibrary, const char* symbol) {
    Dl_info info{};
    if (!dladdr(anySymbolInLibrary, &info) || !info.dli_fbase) return nullptr;

    const std::vector<char> file = readWhole(path);
    if (file.size() < sizeof(Elf64_Ehdr)) return nullptr;
    Elf64_Ehdr eh;
    // Headers are copied out with memcpy rather than read in place, since offsets into the char
    // buffer need not be aligned for these structs.
    std::memcpy(&eh, file.data(), sizeof eh);
    if (std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS64)
        return nullptr;
    // The whole section header table must lie inside the file before it is copied.
    if (eh.e_shoff == 0 || eh.e_shoff + size_t(eh.e_shnum) * sizeof(Elf64_Shdr) > file.size())
        return nullptr;

    std::vector<Elf64_Shdr> sections(eh.e_shnum);
    std::memcpy(sections.data(), file.data() + eh.e_shoff, sections.size() * sizeof(Elf64_Shdr));
    for (const Elf64_Shdr& sh : sections) {
        // sh_link names the string table holding this symbol table's names; an index beyond the
        // table makes the section be skipped.
        if (sh.sh_type != SHT_SYMTAB || sh.sh_link >= sections.size()) continue;
        const Elf64_Shdr& strs = sections[sh.sh_link];
        if (sh.sh_offset + sh.sh_size > file.size() || strs.sh_offset + strs.sh_size > file.size())
            return nullptr;
        size_t count = sh.sh_size / sizeof(Elf64_Sym);
        for (size_t k = 0; k < count; ++k) {
            Elf64_Sym sym;
            std::memcpy(&sym, file.data() + sh.sh_offset + k * sizeof(Elf64_Sym), sizeof sym);
            // Skips symbols whose name offset is outside the string table, symbols that are not
            // functions, and undefined references that have no code in this library.
            if (sym.st_name >= strs.sh_size || ELF64_ST_TYPE(sym.st_info) != STT_FUNC ||
                sym.st_shndx == SHN_UNDEF)
                continue;
            const char* name = file.data() + strs.sh_offset + sym.st_name;
            // Names are bounded by the section; compare at most what remains.
            if (std::strncmp(name, symbol, strs.sh_size - sym.st_name) == 0)
                return static_cast<char*>(info.dli_fbase) + sym.st_value;
        }
    }
    return nullptr;
}

}  // namespace qxh
