#include "host/cli/Probe.h"

#include <dlfcn.h>
#include <elf.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace qxh {

void* findLocalSymbol(const std::string& path, const void* anySymbolInLibrary, const char* symbol) {
    Dl_info info{};
    if (!dladdr(anySymbolInLibrary, &info) || !info.dli_fbase) return nullptr;

    std::ifstream in(path, std::ios::binary);
    std::vector<char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (file.size() < sizeof(Elf64_Ehdr)) return nullptr;
    Elf64_Ehdr eh;
    std::memcpy(&eh, file.data(), sizeof eh);
    if (std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS64)
        return nullptr;
    if (eh.e_shoff == 0 || eh.e_shoff + size_t(eh.e_shnum) * sizeof(Elf64_Shdr) > file.size())
        return nullptr;

    std::vector<Elf64_Shdr> sections(eh.e_shnum);
    std::memcpy(sections.data(), file.data() + eh.e_shoff, sections.size() * sizeof(Elf64_Shdr));
    for (const Elf64_Shdr& sh : sections) {
        if (sh.sh_type != SHT_SYMTAB || sh.sh_link >= sections.size()) continue;
        const Elf64_Shdr& strs = sections[sh.sh_link];
        if (sh.sh_offset + sh.sh_size > file.size() || strs.sh_offset + strs.sh_size > file.size())
            return nullptr;
        size_t count = sh.sh_size / sizeof(Elf64_Sym);
        for (size_t k = 0; k < count; ++k) {
            Elf64_Sym sym;
            std::memcpy(&sym, file.data() + sh.sh_offset + k * sizeof(Elf64_Sym), sizeof sym);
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
