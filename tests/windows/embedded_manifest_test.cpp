// The application manifest as Windows' loader reads it: the RT_MANIFEST
// resource read back from the built .exe and checked against the rules of
// the manifest schema, since a malformed one stops the program before it
// starts ("the side-by-side configuration is incorrect") and wine does not
// check it. Skipped while the build makes no Windows program.

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "tests/windows/console_host.hpp"

namespace sweet::test {
namespace {

// One element of the manifest: where it is (its ancestors' names and its
// own, joined by '/') and its attributes.
struct Element {
  std::string path;
  std::map<std::string, std::string> attributes;
};

// The elements of an XML document in document order. Enough XML for a
// manifest: declarations and comments skipped, attributes in double or
// single quotes; anything else malformed makes the result empty.
std::vector<Element> elements_of(const std::string& xml) {
  std::vector<Element> found;
  std::vector<std::string> open;
  std::size_t at = 0;
  const auto fail = [&] { return std::vector<Element>{}; };
  while ((at = xml.find('<', at)) != std::string::npos) {
    if (xml.compare(at, 4, "<!--") == 0) {
      at = xml.find("-->", at);
      if (at == std::string::npos) return fail();
      continue;
    }
    const std::size_t end = xml.find('>', at);
    if (end == std::string::npos) return fail();
    std::string tag = xml.substr(at + 1, end - at - 1);
    at = end + 1;
    if (tag.empty() || tag[0] == '?' || tag[0] == '!') continue;
    if (tag[0] == '/') {
      if (open.empty() || open.back() != tag.substr(1)) return fail();
      open.pop_back();
      continue;
    }
    const bool empty_element = tag.back() == '/';
    if (empty_element) tag.pop_back();
    static const std::regex name_rx(R"(^\s*([A-Za-z_][\w.:-]*))");
    static const std::regex attribute_rx(R"(^\s+([A-Za-z_][\w.:-]*)\s*=\s*("([^"]*)\"|'([^']*)'))");
    std::smatch m;
    if (!std::regex_search(tag, m, name_rx)) return fail();
    Element element;
    open.push_back(m[1]);
    for (const std::string& name : open) element.path += (element.path.empty() ? "" : "/") + name;
    std::string rest = m.suffix();
    while (std::regex_search(rest, m, attribute_rx)) {
      if (!element.attributes.emplace(m[1], m[3].matched ? m[3] : m[4]).second) return fail();
      rest = m.suffix();
    }
    if (rest.find_first_not_of(" \t\r\n") != std::string::npos) return fail();
    found.push_back(element);
    if (empty_element) open.pop_back();
  }
  if (!open.empty()) return fail();
  return found;
}

// The project's version in the four parts an assembly version has.
std::string four_part(std::string version) {
  while (std::count(version.begin(), version.end(), '.') < 3) version += ".0";
  return version;
}

// The supportedOS identifiers Windows knows, newest first.
const std::map<std::string, std::string> kKnownSystems = {
    {"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}", "Windows 10 and 11"},
    {"{1f676c76-80e1-4239-95bb-83d0f6d0da78}", "Windows 8.1"},
    {"{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}", "Windows 8"},
    {"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}", "Windows 7"},
    {"{e2011457-1546-43c5-a5fe-008deee3d3f0}", "Windows Vista"},
};

class EmbeddedManifest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::wstring path = windows_path(SWEET_PROGRAM);
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
      GTEST_SKIP() << "no Windows program built: " << SWEET_PROGRAM;
    }
    const HMODULE image = LoadLibraryExW(path.c_str(), nullptr,
                                         LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(image, nullptr) << "error " << GetLastError();
    // Resource 1 is the manifest of a program (2 is a library's).
    const HRSRC found = FindResourceW(image, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    if (found != nullptr) {
      const HGLOBAL loaded = LoadResource(image, found);
      if (loaded != nullptr) {
        text_.assign(static_cast<const char*>(LockResource(loaded)), SizeofResource(image, found));
      }
    }
    FreeLibrary(image);
    ASSERT_FALSE(text_.empty()) << "no manifest (resource 1 of type RT_MANIFEST)";
    elements_ = elements_of(text_);
    ASSERT_FALSE(elements_.empty()) << "not well-formed:\n" << text_;
  }

  std::vector<Element> at(const std::string& path) const {
    std::vector<Element> matching;
    for (const Element& e : elements_) {
      if (e.path == path) matching.push_back(e);
    }
    return matching;
  }

  std::string text_;
  std::vector<Element> elements_;
};

TEST_F(EmbeddedManifest, IsAnAssemblyOfTheFirstManifestVersion) {
  ASSERT_EQ(elements_.front().path, "assembly") << text_;
  EXPECT_EQ(elements_.front().attributes["xmlns"], "urn:schemas-microsoft-com:asm.v1");
  EXPECT_EQ(elements_.front().attributes["manifestVersion"], "1.0");
}

// An assembly identity's version is four numbers of 16 bits each.
TEST_F(EmbeddedManifest, IdentityHasTheProjectsVersionInFourParts) {
  const std::vector<Element> identity = at("assembly/assemblyIdentity");
  ASSERT_EQ(identity.size(), 1u) << text_;
  std::map<std::string, std::string> a = identity[0].attributes;
  EXPECT_EQ(a["type"], "win32");
  EXPECT_EQ(a["name"], "sweethearometer");
  EXPECT_EQ(a["processorArchitecture"], "amd64");
  const std::string& version = a["version"];
  std::smatch parts;
  static const std::regex four_numbers(R"(^(\d{1,5})\.(\d{1,5})\.(\d{1,5})\.(\d{1,5})$)");
  ASSERT_TRUE(std::regex_match(version, parts, four_numbers)) << "version \"" << version << '"';
  for (std::size_t i = 1; i <= 4; ++i) {
    EXPECT_LE(std::stoul(parts[i]), 65535u) << "version \"" << version << '"';
  }
  EXPECT_EQ(version, four_part(SWEET_PROJECT_VERSION));
}

// Known identifiers only, in their braced form, Windows 10 and 11 among them:
// without it, Windows 10 and 11 run the program as if for Windows 8.
TEST_F(EmbeddedManifest, SupportsWindows10And11ByTheirKnownIdentifier) {
  const std::vector<Element> systems = at("assembly/compatibility/application/supportedOS");
  ASSERT_FALSE(systems.empty()) << text_;
  for (const Element& os : at("assembly/compatibility")) {
    EXPECT_EQ(os.attributes.at("xmlns"), "urn:schemas-microsoft-com:compatibility.v1");
  }
  static const std::regex braced_guid(
      R"(^\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\}$)", std::regex::icase);
  bool windows_10 = false;
  for (const Element& os : systems) {
    ASSERT_EQ(os.attributes.count("Id"), 1u) << text_;
    std::string id = os.attributes.at("Id");
    EXPECT_TRUE(std::regex_match(id, braced_guid)) << "Id \"" << id << '"';
    std::transform(id.begin(), id.end(), id.begin(), [](unsigned char c) { return std::tolower(c); });
    EXPECT_EQ(kKnownSystems.count(id), 1u) << "unknown system " << id;
    windows_10 = windows_10 || id == "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}";
  }
  EXPECT_TRUE(windows_10) << text_;
}

// One execution level, a value the schema allows; the program needs no
// elevation, so the user who starts it runs it, without a prompt.
TEST_F(EmbeddedManifest, RunsAsTheInvokerWithoutUiAccess) {
  const std::vector<Element> levels =
      at("assembly/trustInfo/security/requestedPrivileges/requestedExecutionLevel");
  ASSERT_EQ(levels.size(), 1u) << text_;
  for (const Element& trust : at("assembly/trustInfo")) {
    EXPECT_EQ(trust.attributes.at("xmlns"), "urn:schemas-microsoft-com:asm.v3");
  }
  const std::map<std::string, std::string>& a = levels[0].attributes;
  for (const auto& [name, value] : a) {
    EXPECT_TRUE(name == "level" || name == "uiAccess") << "attribute " << name;
  }
  ASSERT_EQ(a.count("level"), 1u);
  const std::string& level = a.at("level");
  EXPECT_TRUE(level == "asInvoker" || level == "highestAvailable" || level == "requireAdministrator")
      << "level \"" << level << '"';
  EXPECT_EQ(level, "asInvoker");
  if (a.count("uiAccess") != 0) {
    const std::string& ui = a.at("uiAccess");
    EXPECT_TRUE(ui == "true" || ui == "false") << "uiAccess \"" << ui << '"';
    EXPECT_EQ(ui, "false");
  }
}

}  // namespace
}  // namespace sweet::test
