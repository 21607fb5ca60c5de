// Both builds of the library export exactly their list of names: read from the dynamic symbol
// table of the built files, and each name bound through dlopen.
#include "devlink/QntlExports.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <elf.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

const std::string kNewerPath = QNTL_BINARY_DIR "/DLLs/QNTLDLL.so";
const std::string kOlderPath = QNTL_BINARY_DIR "/DLLs/QNTL30x.so";

// The names a 64-bit ELF shared object defines in its dynamic symbol table.
std::set<std::string> DefinedDynamicSymbols(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)),
                                  std::istreambuf_iterator<char>());
    std::set<std::string> names;
    if (bytes.size() < sizeof(Elf64_Ehdr))
        return names;
    const auto* header = reinterpret_cast<const Elf64_Ehdr*>(bytes.data());
    if (std::string(reinterpret_cast<const char*>(header->e_ident), 4) != ELFMAG ||
        header->e_ident[EI_CLASS] != ELFCLASS64 ||
        header->e_shoff + uint64_t{header->e_shnum} * sizeof(Elf64_Shdr) > bytes.size())
        return names;
    const auto* sections = reinterpret_cast<const Elf64_Shdr*>(bytes.data() + header->e_shoff);
    for (int i = 0; i < header->e_shnum; ++i) {
        if (sections[i].sh_type != SHT_DYNSYM || sections[i].sh_link >= header->e_shnum)
            continue;
        const Elf64_Shdr& strings = sections[sections[i].sh_link];
        const auto* symbols =
            reinterpret_cast<const Elf64_Sym*>(bytes.data() + sections[i].sh_offset);
        const size_t count = sections[i].sh_size / sizeof(Elf64_Sym);
        for (size_t k = 1; k < count; ++k) {
            const Elf64_Sym& symbol = symbols[k];
            const int binding = ELF64_ST_BIND(symbol.st_info);
            if (symbol.st_shndx == SHN_UNDEF || (binding != STB_GLOBAL && binding != STB_WEAK))
                continue;
            names.insert(bytes.data() + strings.sh_offset + symbol.st_name);
        }
    }
    return names;
}

std::set<std::string> ExpectedNames(bool older) {
    std::set<std::string> names;
    for (const QntlExportInfo& info : kQntlExports)
        if (!older || info.InOlderBuild)
            names.insert(info.Name);
    return names;
}

} // namespace

TEST(ExportsSymbols, EachBuildExportsExactlyItsList) {
    const std::set<std::string> newer = DefinedDynamicSymbols(kNewerPath);
    const std::set<std::string> older = DefinedDynamicSymbols(kOlderPath);
    EXPECT_EQ(newer, ExpectedNames(false));
    EXPECT_EQ(older, ExpectedNames(true));
    EXPECT_EQ(newer.size(), 63u);
    EXPECT_EQ(older.size(), 56u);
}

TEST(ExportsSymbols, EveryExportBindsByNameAndTheNamesTellTheBuild) {
    struct Case {
        const std::string& Path;
        bool Older;
        const char* Name;
        const char* Version;
    };
    const Case cases[] = {{kNewerPath, false, "QNTLDLL.DLL", "3.1.7"},
                          {kOlderPath, true, "QNTL30x.DLL", "3.1.x"}};
    for (const Case& c : cases) {
        void* library = dlopen(c.Path.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << dlerror();
        for (const QntlExportInfo& info : kQntlExports) {
            const bool expected = !c.Older || info.InOlderBuild;
            EXPECT_EQ(dlsym(library, info.Name) != nullptr, expected) << c.Path << " " << info.Name;
        }
        const auto name = reinterpret_cast<DLLGetNameProc>(dlsym(library, "DLLGetName"));
        const auto version = reinterpret_cast<DLLGetVersionProc>(dlsym(library, "DLLGetVersion"));
        ASSERT_TRUE(name && version);
        EXPECT_STREQ(name(), c.Name);
        EXPECT_STREQ(version(), c.Version);
        if (!c.Older) {
            auto* hidForm = static_cast<void**>(dlsym(library, "_USB_HID_Form"));
            ASSERT_NE(hidForm, nullptr);
            EXPECT_EQ(*hidForm, nullptr);
        }
        // The library stays loaded: its thread-local texts live as long as the process.
    }
}
