// What Windows shows of the program before it runs: the version resource
// (the file's properties in Explorer) and the application manifest, read
// back from the built .exe. Skipped while the build makes no Windows program.

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "tests/windows/console_host.hpp"

namespace sweet::test {
namespace {

std::wstring widen(const std::string& s) {
  return std::wstring(s.begin(), s.end());
}

class VersionResource : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::wstring path = windows_path(SWEET_PROGRAM);
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    if (size == 0) {
      if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
        GTEST_SKIP() << "no Windows program built: " << SWEET_PROGRAM;
      }
      FAIL() << "no version resource in " << SWEET_PROGRAM << " (error " << GetLastError() << ")";
    }
    info_.resize(size);
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, info_.data()));
  }

  // A string of the U.S. English, Unicode table; empty when missing.
  std::wstring value(const wchar_t* name) {
    void* text = nullptr;
    UINT length = 0;
    const std::wstring query = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
    if (!VerQueryValueW(info_.data(), query.c_str(), &text, &length) || length == 0) return L"";
    return std::wstring(static_cast<const wchar_t*>(text));
  }

  std::vector<unsigned char> info_;
};

TEST_F(VersionResource, NamesTheProductItsVersionAndCopyright) {
  const std::wstring version = widen(SWEET_PROJECT_VERSION);
  EXPECT_EQ(value(L"ProductName"), L"sweethearometer");
  EXPECT_EQ(value(L"ProductVersion"), version);
  EXPECT_EQ(value(L"FileVersion"), version);
  EXPECT_EQ(value(L"OriginalFilename"), L"sweethearometer.exe");
  EXPECT_EQ(value(L"LegalCopyright").rfind(L"Copyright (C) 2026 the sweethearometer authors", 0), 0u);
  EXPECT_NE(value(L"FileDescription").find(L"love-match"), std::wstring::npos);
}

// The numeric version Explorer sorts by: the project's, its missing parts 0.
TEST_F(VersionResource, FixedVersionIsTheProjects) {
  void* data = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(info_.data(), L"\\", &data, &length));
  ASSERT_GE(length, sizeof(VS_FIXEDFILEINFO));
  const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(data);
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  const std::string expected = SWEET_PROJECT_VERSION;
  std::string shown = std::to_string(HIWORD(fixed->dwProductVersionMS)) + "." +
                      std::to_string(LOWORD(fixed->dwProductVersionMS));
  const unsigned patch = HIWORD(fixed->dwProductVersionLS), tweak = LOWORD(fixed->dwProductVersionLS);
  if (patch != 0 || tweak != 0) shown += "." + std::to_string(patch);
  if (tweak != 0) shown += "." + std::to_string(tweak);
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(fixed->dwFileVersionMS, fixed->dwProductVersionMS);
  EXPECT_EQ(fixed->dwFileVersionLS, fixed->dwProductVersionLS);
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
}

// The manifest Windows reads at start: Windows 10 and 11 as supported
// systems (one identifier for both), and no elevation asked for.
TEST_F(VersionResource, ManifestSupportsWindows10And11AsInvoker) {
  const HMODULE image = LoadLibraryExW(windows_path(SWEET_PROGRAM).c_str(), nullptr,
                                       LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(image, nullptr) << "error " << GetLastError();
  const HRSRC found = FindResourceW(image, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
  ASSERT_NE(found, nullptr) << "no manifest (resource 1 of type RT_MANIFEST)";
  const HGLOBAL loaded = LoadResource(image, found);
  ASSERT_NE(loaded, nullptr);
  const std::string manifest(static_cast<const char*>(LockResource(loaded)),
                             SizeofResource(image, found));
  FreeLibrary(image);
  EXPECT_NE(manifest.find("<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>"),
            std::string::npos)
      << manifest;
  EXPECT_NE(manifest.find("<requestedExecutionLevel level=\"asInvoker\""), std::string::npos)
      << manifest;
  EXPECT_NE(manifest.find("version=\"" + std::string(SWEET_PROJECT_VERSION)), std::string::npos)
      << manifest;
}

}  // namespace
}  // namespace sweet::test
