// comline.exe's resources read back from the built program as Windows reads them: Explorer's Properties (version
// information), its icons at each size, and the manifest that Windows applies as it starts the program.
#include <windows.h>

#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RowName.h"

namespace {

constexpr const char* Program = COMLINE_PROGRAM;
constexpr const char* ProjectVersion = COMLINE_VERSION;

// The project's version in Windows' four parts, the missing ones 0: "0.1" is 0.1.0.0.
std::vector<WORD> VersionParts(const std::string& version)
{
    std::vector<WORD> parts;
    std::istringstream text(version);
    for (std::string part; std::getline(text, part, '.');)
        parts.push_back(static_cast<WORD>(std::stoi(part)));
    parts.resize(4, 0);
    return parts;
}

std::vector<WORD> VersionParts(DWORD mostSignificant, DWORD leastSignificant)
{
    return {HIWORD(mostSignificant), LOWORD(mostSignificant), HIWORD(leastSignificant), LOWORD(leastSignificant)};
}

class VersionInformation {
public:
    VersionInformation()
    {
        const DWORD size = GetFileVersionInfoSizeA(Program, nullptr);
        data_.resize(size);
        readable_ = size > 0 && GetFileVersionInfoA(Program, 0, size, data_.data());
    }

    bool Readable() const { return readable_; }

    const VS_FIXEDFILEINFO* Fixed()
    {
        return static_cast<const VS_FIXEDFILEINFO*>(Value("\\"));
    }

    // A text value, found as Explorer finds it: under the language and code page the translation table names.
    std::string Text(const std::string& name)
    {
        const auto* translation = static_cast<const WORD*>(Value("\\VarFileInfo\\Translation"));
        if (!translation)
            return "(no translation table)";
        char path[64];
        wsprintfA(path, "\\StringFileInfo\\%04x%04x\\", translation[0], translation[1]);
        const auto* text = static_cast<const char*>(Value(path + name));
        return text ? text : "(none)";
    }

private:
    void* Value(const std::string& path)
    {
        void* value = nullptr;
        UINT length = 0;
        return VerQueryValueA(data_.data(), path.c_str(), &value, &length) && length > 0 ? value : nullptr;
    }

    std::vector<char> data_;
    bool readable_ = false;
};

TEST(VersionResource, FixedVersionsAreTheProjectVersion)
{
    VersionInformation information;
    ASSERT_TRUE(information.Readable()) << Program << " has no version information";
    const VS_FIXEDFILEINFO* fixed = information.Fixed();
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(VersionParts(fixed->dwFileVersionMS, fixed->dwFileVersionLS), VersionParts(ProjectVersion));
    EXPECT_EQ(VersionParts(fixed->dwProductVersionMS, fixed->dwProductVersionLS), VersionParts(ProjectVersion));
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
}

struct TextRow {
    std::string name;
    std::string expected;
};

class VersionText : public testing::TestWithParam<TextRow> {};

TEST_P(VersionText, ReadsAsExplorerShowsIt)
{
    VersionInformation information;
    ASSERT_TRUE(information.Readable()) << Program << " has no version information";
    EXPECT_EQ(information.Text(GetParam().name), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Values, VersionText,
                         testing::Values(TextRow{"ProductName", "comline"}, TextRow{"ProductVersion", ProjectVersion},
                                         TextRow{"FileVersion", ProjectVersion},
                                         TextRow{"FileDescription", "comline serial-port terminal"},
                                         TextRow{"OriginalFilename", "comline.exe"}),
                         RowName());

// The program's resources, without running it.
class ProgramResources {
public:
    ProgramResources()
        : module_(LoadLibraryExA(Program, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE))
    {
    }
    ~ProgramResources()
    {
        if (module_)
            FreeLibrary(module_);
    }
    ProgramResources(const ProgramResources&) = delete;
    ProgramResources& operator=(const ProgramResources&) = delete;

    HMODULE Module() const { return module_; }

    // The bytes of a resource, or nullptr with size 0.
    BYTE* Find(LPCSTR name, LPCSTR type, DWORD& size) const
    {
        HRSRC resource = FindResourceA(module_, name, type);
        HGLOBAL loaded = resource ? LoadResource(module_, resource) : nullptr;
        size = loaded ? SizeofResource(module_, resource) : 0;
        return loaded ? static_cast<BYTE*>(LockResource(loaded)) : nullptr;
    }

private:
    HMODULE module_;
};

struct IconRow {
    std::string name;
    int pixels;
};

class ProgramIcon : public testing::TestWithParam<IconRow> {};

// Windows picks the image nearest the size it wants from the group: the one it picks must have that very size, and
// Windows must be able to make an icon of it.
TEST_P(ProgramIcon, HasAnImageOfTheSize)
{
    const int pixels = GetParam().pixels;
    ProgramResources resources;
    ASSERT_NE(resources.Module(), nullptr) << Program << " could not be loaded for its resources";
    DWORD size = 0;
    BYTE* group = resources.Find(MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(14), size);
    ASSERT_NE(group, nullptr) << "no group icon 1 (RT_GROUP_ICON)";
    const int id = LookupIconIdFromDirectoryEx(group, TRUE, pixels, pixels, LR_DEFAULTCOLOR);
    ASSERT_NE(id, 0);
    BYTE* image = resources.Find(MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(3), size);
    ASSERT_NE(image, nullptr) << "no icon image " << id << " (RT_ICON)";
    // Width and height 0: the image's own size, not one it is stretched to.
    HICON icon = CreateIconFromResourceEx(image, size, TRUE, 0x00030000, 0, 0, LR_DEFAULTCOLOR);
    ASSERT_NE(icon, nullptr) << "Windows made no icon of image " << id;
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(icon, &info));
    BITMAP bitmap{};
    GetObjectA(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
    EXPECT_EQ(bitmap.bmWidth, pixels);
    if (info.hbmColor)
        DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    DestroyIcon(icon);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ProgramIcon,
                         testing::Values(IconRow{"Pixels_16", 16}, IconRow{"Pixels_24", 24}, IconRow{"Pixels_32", 32},
                                         IconRow{"Pixels_48", 48}, IconRow{"Pixels_256", 256}),
                         RowName());

// The activation context Windows makes of the program's manifest as it starts it.
class ProgramManifest : public testing::Test {
protected:
    void SetUp() override
    {
        ACTCTXA request{};
        request.cbSize = sizeof request;
        request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
        request.lpSource = Program;
        request.lpResourceName = MAKEINTRESOURCEA(1);
        context_ = CreateActCtxA(&request);
        ASSERT_NE(context_, INVALID_HANDLE_VALUE)
            << "Windows made no activation context of manifest 1, error " << GetLastError();
    }

    void TearDown() override
    {
        if (context_ != INVALID_HANDLE_VALUE)
            ReleaseActCtx(context_);
    }

    HANDLE context_ = INVALID_HANDLE_VALUE;
};

// Under the manifest, comctl32.dll is not the system folder's (version 5) but the one of the Common-Controls 6
// assembly, kept in WinSxS under a folder named after the assembly. Wine's copy of it reports version 5 to
// DllGetVersion, so its folder is what tells them apart.
TEST_F(ProgramManifest, BringsTheCommonControlsVersion6)
{
    ULONG_PTR cookie = 0;
    ASSERT_TRUE(ActivateActCtx(context_, &cookie));
    HMODULE controls = LoadLibraryA("comctl32.dll");
    DeactivateActCtx(0, cookie);
    ASSERT_NE(controls, nullptr);
    char path[MAX_PATH] = {};
    GetModuleFileNameA(controls, path, MAX_PATH);
    FreeLibrary(controls);
    const std::string file = CharLowerA(path);
    EXPECT_NE(file.find("\\winsxs\\"), std::string::npos) << file;
    EXPECT_NE(file.find("_microsoft.windows.common-controls_6595b64144ccf1df_6."), std::string::npos) << file;
}

TEST_F(ProgramManifest, SaysTheProgramIsUnawareOfDpi)
{
    WCHAR value[32] = {};
    SIZE_T written = 0;
    ASSERT_TRUE(QueryActCtxSettingsW(0, context_, nullptr, L"dpiAware", value, std::size(value), &written))
        << "no dpiAware setting, error " << GetLastError();
    EXPECT_EQ(std::wstring(value), L"false");
}

}
