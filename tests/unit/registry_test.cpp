/*
 * Feeds registry texts and files to an in-memory registry and checks what it stores, what it
 * refuses and how typed reads and writes treat the result. Most tests start from a fresh
 * MemoryRegistry, fill it by loading or by SetValue, and inspect it directly with Find, KeyExists
 * and ValueNames. The later ones go through a MemoryRegistryKey, which refers to that registry and
 * must be opened before its reads and writes succeed. A refused load has to leave the registry as
 * it was and put its reason in LoadError. The fixture tests also need the directory that
 * DRELLOW_FIXTURES names.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "config/memory_registry.h"
#include "config/settings_store.h"

#if defined(DRELLOW_SANITIZE)
// The sanitizers' allocator counts the bytes in use (GCC installs no header that says so).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();  // NOLINT
#else
#include <malloc.h>
#endif

namespace drellow {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Copies the string's bytes and adds no terminator. Where stored data ends in a zero, the caller
// gives the length explicitly so that the zero is counted: "C:\\\0" with length 4 is C, colon,
// backslash and zero.
Bytes Text(const std::string& text) {
  return Bytes(text.begin(), text.end());
}

// Opens the key that the value lines of the tests are appended to.
const std::string kHeader = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Test]\n";

// .reg files

TEST(RegFile, ValueForms) {
  // One value line and the name, type and raw bytes it must leave in the registry.
  struct Case {
    std::string line;
    std::string name;
    std::uint32_t type;
    Bytes data;
  };
  // Numbers are stored low byte first, so dword:0000002a gives 2a 00 00 00, and fewer than eight
  // digits are enough. Strings lose their escapes and gain a closing zero. Hex lists are kept byte
  // for byte under the type in the parentheses, or as binary without one. The name @ stands for
  // the value with the empty name.
  const Case cases[] = {
      {R"("A"=dword:0000002a)", "A", value_type::Dword, {0x2a, 0, 0, 0}},
      {R"("A"=DWORD:FFFFFFFF)", "A", value_type::Dword, {0xff, 0xff, 0xff, 0xff}},
      {R"("A"=dword:1)", "A", value_type::Dword, {1, 0, 0, 0}},
      {R"("A"="x\\y\"z")", "A", value_type::Sz, Text(std::string("x\\y\"z\0", 6))},
      {R"("A"="")", "A", value_type::Sz, {0}},
      // A string that ends in a backslash is not a continuation.
      {R"("A"="C:\\")", "A", value_type::Sz, Text(std::string("C:\\\0", 4))},
      {R"("A"=hex:01,ff,7)", "A", value_type::Binary, {0x01, 0xff, 0x07}},
      {R"("A"=hex:)", "A", value_type::Binary, {}},
      {R"("A"=hex(2):25,00)", "A", value_type::ExpandSz, {0x25, 0}},
      {R"("A"=hex(b):01,00,00,00,00,00,00,00)", "A", value_type::Qword, {1, 0, 0, 0, 0, 0, 0, 0}},
      {R"("A"=hex(7):61,00,00)", "A", value_type::MultiSz, {0x61, 0, 0}},
      {R"("A"=hex(100):05)", "A", 0x100, {5}},
      {"\"A\"=hex:01,02,\\\n  03,04,\\\n  05", "A", value_type::Binary, {1, 2, 3, 4, 5}},
      {R"(@="default")", "", value_type::Sz, Text(std::string("default\0", 8))},
      {R"("we\"ird = name"  =  dword:00000003  )",
       "we\"ird = name",
       value_type::Dword,
       {3, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    MemoryRegistry registry;
    ASSERT_TRUE(registry.LoadRegText(kHeader + c.line + "\n"));
    EXPECT_EQ(registry.Find("Software\\Test", c.name), (RegistryValue{c.type, c.data}));
  }
}

// One file goes through creation, replacement, deletion and a foreign hive. None of these makes
// the load fail, not even deleting a key that does not exist.
TEST(RegFile, SectionsDeletionsAndOtherHives) {
  MemoryRegistry registry;
  ASSERT_TRUE(registry.LoadRegText(R"(REGEDIT4
; a comment, then a key whose parents do not exist yet
[HKEY_CURRENT_USER\Software\A\B]
"Kept"=dword:00000001
"Gone"=dword:00000002
"gone"=-
"Second"="two"
"kept"=dword:00000003

[HKEY_LOCAL_MACHINE\Software\A\B]
"Machine"=dword:00000001

[HKEY_CURRENT_USER\Software\Old\Child]
"X"="y"
[-HKEY_CURRENT_USER\Software\Old]
[-HKEY_CURRENT_USER\Software\Never]
"Dropped"="under a deleted key"
)"));
  // Creating A\B made its parent A too, and lookups ignore case.
  EXPECT_TRUE(registry.KeyExists("software\\a"));
  EXPECT_TRUE(registry.KeyExists("SOFTWARE\\A\\B"));
  // A replaced value keeps its first place; a deleted one is gone whatever its case.
  EXPECT_EQ(registry.ValueNames("Software\\A\\B"), (std::vector<std::string>{"Kept", "Second"}));
  EXPECT_EQ(registry.Find("Software\\A\\B", "KEPT"),
            (RegistryValue{value_type::Dword, {3, 0, 0, 0}}));
  // The section of the other hive names the same path, so its value would turn up here if the hive
  // were ignored.
  EXPECT_FALSE(registry.Find("Software\\A\\B", "Machine"));
  EXPECT_FALSE(registry.KeyExists("Software\\Old"));
  EXPECT_FALSE(registry.KeyExists("Software\\Old\\Child"));
  // A value line that follows a deleted key's section is dropped and does not bring the key back.
  EXPECT_FALSE(registry.KeyExists("Software\\Never"));
}

TEST(RegFile, Version5FileInUtf16) {
  // Regedit writes these files in UTF-16LE, and gives string types in hex as UTF-16LE too.
  const std::string text =
      "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Test]\r\n"
      "\"S\"=\"ab\"\r\n\"E\"=hex(2):25,00,50,00,25,00,00,00\r\n\"B\"=hex:25,00\r\n";
  // The byte order mark of UTF-16LE. As the text is plain ASCII, following each character with a
  // zero byte is the whole conversion.
  std::string utf16 = "\xFF\xFE";
  for (char c : text) utf16 += std::string{c, '\0'};
  MemoryRegistry registry;
  ASSERT_TRUE(registry.LoadRegText(utf16));
  EXPECT_EQ(registry.Find("Software\\Test", "S"),
            (RegistryValue{value_type::Sz, Text({"ab\0", 3})}));
  // The eight bytes given in hex are four UTF-16 units, %, P, % and zero, and are stored as four
  // single bytes.
  EXPECT_EQ(registry.Find("Software\\Test", "E"),
            (RegistryValue{value_type::ExpandSz, Text({"%P%\0", 4})}));
  // Binary data is not text, so its 25 00 stays two bytes where a string type would have been
  // narrowed.
  EXPECT_EQ(registry.Find("Software\\Test", "B"), (RegistryValue{value_type::Binary, {0x25, 0}}));
}

TEST(RegFile, MalformedFilesChangeNothing) {
  // A valid section placed before most of the faults. A loader that applied lines as it read them
  // would leave this key behind.
  const std::string good = "[HKEY_CURRENT_USER\\Software\\New]\n\"V\"=dword:00000001\n";
  // Most entries have one fault, after the valid section: nine digits in a dword, none, a wrong
  // digit, a missing quote, three digits in one hex byte, an unquoted name, an empty key name and
  // the like.
  const std::string bad[] = {
      "",
      "REGEDIT5\n" + good,
      "\"V\"=dword:00000001\n",            // no header
      "REGEDIT4\n\"V\"=dword:00000001\n",  // value outside any key
      "REGEDIT4\n" + good + "\"W\"=dword:123456789\n",
      "REGEDIT4\n" + good + "\"W\"=dword:\n",
      "REGEDIT4\n" + good + "\"W\"=dword:12g4\n",
      "REGEDIT4\n" + good + "\"W\"=\"unterminated\n",
      "REGEDIT4\n" + good + "\"W\"=\"a\\nb\"\n",  // unknown escape
      "REGEDIT4\n" + good + "\"W\"=\"a\" trailing\n",
      "REGEDIT4\n" + good + "\"W\"=hex:1g\n",
      "REGEDIT4\n" + good + "\"W\"=hex:123\n",
      "REGEDIT4\n" + good + "\"W\"=hex(:01\n",
      "REGEDIT4\n" + good + "\"W\"=hex:01,\\\n",  // continuation past the end
      "REGEDIT4\n" + good + "\"W\"=string\n",
      "REGEDIT4\n" + good + "W=dword:00000001\n",
      "REGEDIT4\n" + good + "[HKEY_CURRENT_USER\\Software\\Unclosed\n",
      "REGEDIT4\n" + good + "[HKEY_CURRENT_USER\\\\Software]\n",
  };
  for (const std::string& text : bad) {
    SCOPED_TRACE(text);
    MemoryRegistry registry;
    // Present before the load, to show that a refused file neither clears nor alters what was
    // there.
    registry.SetValue("Software\\Old", "V", {value_type::Dword, {7, 0, 0, 0}});
    EXPECT_FALSE(registry.LoadRegText(text));
    EXPECT_FALSE(registry.KeyExists("Software\\New"));
    EXPECT_EQ(registry.Find("Software\\Old", "V"),
              (RegistryValue{value_type::Dword, {7, 0, 0, 0}}));
  }
}

// Tries both limits at the last accepted size and one past it, and checks that a refusal undoes
// the sections before it.
TEST(RegFile, OverlongNamesAndOverDeepPathsAreRejectedWithTheirLine) {
  const std::string name255(255, 'k');
  std::string deep512 = "d";
  // Starts from one level and adds 511, which makes 512. The hive's name is not counted as a
  // level.
  for (int i = 1; i < 512; ++i) deep512 += "\\d";
  struct Case {
    std::string path;
    std::string error;  // empty: accepted
  };
  const Case cases[] = {
      {"Software\\" + name255, ""},
      {"Software\\" + name255 + "x", "line 4: key name longer than 255 characters"},
      {deep512, ""},
      {deep512 + "\\d", "line 4: key path deeper than 512 levels"},
      {deep512 + "\\", ""},  // a trailing backslash is no level of its own
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    MemoryRegistry registry;
    registry.SetValue("Software\\Old", "V", {value_type::Dword, {7, 0, 0, 0}});
    const std::string text = "REGEDIT4\n[HKEY_CURRENT_USER\\Software\\New]\n\"V\"=dword:1\n[HKEY_CURRENT_USER\\" +
                             c.path + "]\n\"W\"=dword:2\n";
    EXPECT_EQ(registry.LoadRegText(text), c.error.empty());
    EXPECT_EQ(registry.LoadError(), c.error);
    // The earlier key stays only if the whole file is accepted.
    EXPECT_EQ(registry.KeyExists("Software\\New"), c.error.empty());
    // Holds for the path with the trailing backslash as well, so lookups disregard it just as
    // loading does.
    EXPECT_EQ(registry.KeyExists(c.path), c.error.empty());
    EXPECT_EQ(registry.Find("Software\\Old", "V"),
              (RegistryValue{value_type::Dword, {7, 0, 0, 0}}));
  }
}

TEST(RegFile, ARefusalNamesTheLineAtFault) {
  // The part that the header errors share, after either "blank file" or the line number.
  const std::string header = "no REGEDIT4 or \"Windows Registry Editor Version 5.00\" header";
  struct Case {
    std::string text;
    std::string error;
  };
  const Case cases[] = {
      {"", "blank file: " + header},
      {"\n \t\r\n", "blank file: " + header},
      {"\n\nREGEDIT5\n", "line 3: " + header},
      {"; a comment first\nREGEDIT4\n", "line 1: " + header},
      {"REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\New]\n\"W\"=hex:1g\n", "line 4: cannot be read"},
      // A value continued over several lines is named by its first.
      {"REGEDIT4\n[HKEY_CURRENT_USER\\New]\n\"W\"=hex:01,\\\n  02,\\\n  0x\n",
       "line 3: cannot be read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    MemoryRegistry registry;
    EXPECT_FALSE(registry.LoadRegText(c.text));
    EXPECT_EQ(registry.LoadError(), c.error);
  }
}

// Shapes that once took seconds and gigabytes each; a blow-up shows as a timeout long before the
// bound, which is only there to catch one.
TEST(RegFile, LargeShapesLoadInLinearTime) {
  // Runs the callable and gives the elapsed seconds, on the steady clock so that a change of the
  // system time cannot distort them.
  const auto seconds = [](const auto& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  constexpr double kBound = 5.0;

  std::string deep = "REGEDIT4\n[HKEY_CURRENT_USER";
  // Far beyond the 512 levels allowed. The path must be turned down without work that grows with
  // the square of its length.
  for (int i = 0; i < 50000; ++i) deep += "\\level";
  deep += "]\n";
  MemoryRegistry nested;
  EXPECT_LT(seconds([&] { EXPECT_FALSE(nested.LoadRegText(deep)); }), kBound);
  EXPECT_EQ(nested.LoadError(), "line 2: key path deeper than 512 levels");

  std::string wide = "REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Wide]\n";
  // Names that are all different, so a search through the earlier ones for each new value would
  // make about 200 million comparisons.
  for (int i = 0; i < 20000; ++i) wide += "\"Value" + std::to_string(i) + "\"=dword:1\n";
  // The first name again in another case. It must replace that value instead of adding a 20001st.
  wide += "\"VALUE0\"=dword:2\n";
  MemoryRegistry many;
  EXPECT_LT(seconds([&] { ASSERT_TRUE(many.LoadRegText(wide)); }), kBound);
  const auto names = many.ValueNames("Software\\Wide");
  // Stops the test on a wrong count, so that front and back below are not called on an empty list.
  ASSERT_EQ(names.size(), 20000u);
  EXPECT_EQ(names.front(), "Value0");  // replaced in place, spelling kept
  EXPECT_EQ(names.back(), "Value19999");
  EXPECT_EQ(many.Find("software\\wide", "value0"), (RegistryValue{value_type::Dword, {2, 0, 0, 0}}));

  std::string churn = "REGEDIT4\n";
  // Every section makes two keys, 32000 in all. A deletion that walked through all of them would
  // take some 500 million steps over the 16000 deletions.
  for (int i = 0; i < 16000; ++i) churn += "[HKEY_CURRENT_USER\\K" + std::to_string(i) + "\\Sub]\n";
  for (int i = 0; i < 16000; ++i) churn += "[-HKEY_CURRENT_USER\\K" + std::to_string(i) + "]\n";
  // Begins with the name of a deleted key but is a key of its own, and must not be taken for part
  // of it.
  churn += "[HKEY_CURRENT_USER\\K1 kept]\n";
  MemoryRegistry deleted;
  EXPECT_LT(seconds([&] { ASSERT_TRUE(deleted.LoadRegText(churn)); }), kBound);
  EXPECT_FALSE(deleted.KeyExists("K1"));
  EXPECT_FALSE(deleted.KeyExists("K1\\Sub"));
  EXPECT_TRUE(deleted.KeyExists("K1 kept"));
}

// Deletion takes the key and what lies below it, and nothing that merely starts with the same
// letters.
TEST(RegFile, DeletingAKeyLeavesItsNeighbours) {
  MemoryRegistry registry;
  // The characters after the A sort on both sides of the backslash: space, ! and 0 before it, ]
  // right after it. In an ordered list of paths such names can fall next to A's subkeys.
  for (const char* key : {"A", "A\\B", "A\\B\\C", "A!", "A B", "A0", "AB", "A]", "A\\B2"}) {
    registry.CreateKey(key);
  }
  registry.DeleteKey("a\\B");
  for (const char* gone : {"A\\B", "A\\B\\C"}) EXPECT_FALSE(registry.KeyExists(gone)) << gone;
  // A\B2 has the deleted path as a plain prefix, so it survives only if the separator is taken
  // into account.
  for (const char* kept : {"A", "A!", "A B", "A0", "AB", "A]", "A\\B2"}) {
    EXPECT_TRUE(registry.KeyExists(kept)) << kept;
  }
}

TEST(RegFile, MissingFileFails) {
  MemoryRegistry registry;
  EXPECT_FALSE(registry.LoadRegFile(std::string(DRELLOW_FIXTURES) + "/no-such-file.reg"));
}

// The bytes the heap holds now.
std::size_t HeapInUse() {
#if defined(DRELLOW_SANITIZE)
  // A sanitizer puts its own allocator in place of malloc, whose figures would then not describe
  // the heap.
  return __sanitizer_get_current_allocated_bytes();
#else
  // The bytes in blocks that are handed out. The process has allocated long before a test starts,
  // so the figure is useful only as a difference between two calls.
  return mallinfo2().uordblks;
#endif
}

TEST(RegFile, DeepPathsCostMemoryInProportionToTheFile) {
  // The deepest and longest path a key may have (131 KB), then many short values under it, and a
  // second such path that shares only its first key: nothing may be held per level or per value
  // at the size of the whole path.
  const std::string name(MemoryRegistry::MaxKeyNameLength, 'n');
  std::string path = "Software";
  // Counts from 1 because "Software" is already the first level.
  for (std::size_t depth = 1; depth < MemoryRegistry::MaxKeyDepth; ++depth) path += "\\" + name;
  std::string file = "REGEDIT4\n[HKEY_CURRENT_USER\\" + path + "]\n";
  for (int i = 0; i < 2000; ++i) file += "\"V" + std::to_string(i) + "\"=dword:1\n";
  // Skips "Software\" (9 characters) and the first long name. The rest begins with a backslash, so
  // the new path has the same length and depth and parts from the old one at its second level.
  const std::string other = "Software\\" + std::string(name.size(), 'o') + path.substr(9 + name.size());
  file += "[HKEY_CURRENT_USER\\" + other + "]\n\"Last\"=\"x\"\n";
  // A larger file would be refused for its size, and nothing about memory would be learnt.
  ASSERT_LT(file.size(), MemoryRegistry::MaxRegFileSize);

  // Taken once the file's text exists, so the difference holds the registry and not its source.
  const std::size_t before = HeapInUse();
  // Put on the heap so that the object itself is counted too.
  auto registry = std::make_unique<MemoryRegistry>();
  ASSERT_TRUE(registry->LoadRegText(file)) << registry->LoadError();
  const std::size_t held = HeapInUse() - before;
  // A wide margin over what the names and values take; holding each level's whole path took
  // hundreds of times the file.
  EXPECT_LT(held, 16 * file.size()) << held << " bytes held for a file of " << file.size();
  EXPECT_EQ(registry->Find(path, "V1999"), (RegistryValue{value_type::Dword, {1, 0, 0, 0}}));
  EXPECT_EQ(registry->Find(other, "last"),
            (RegistryValue{value_type::Sz, {'x', 0}}));
  EXPECT_EQ(registry->ValueNames(path).size(), 2000u);
  // The copy shares no state that can change: deleting a key in it leaves the original whole, as
  // the last check shows.
  MemoryRegistry copy = *registry;
  EXPECT_TRUE(copy.SameContents(*registry));
  copy.DeleteKey(path);
  EXPECT_FALSE(copy.SameContents(*registry));
  EXPECT_TRUE(registry->KeyExists(path));
}

TEST(RegFile, OnlyARegularFileOfASettingsFileSizeIsRead) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(testing::TempDir()) / "drellow-reg-files";
  // Clears what an interrupted run may have left, since mkfifo fails on a name that exists.
  fs::remove_all(dir);
  fs::create_directories(dir);
  // Makes a loadable file of exactly the given size by padding a valid head with blank lines. The
  // size must be at least that of the head, or the unsigned subtraction wraps. The stream is a
  // temporary, so the file is closed before the path is returned.
  const auto write = [&dir](const std::string& name, std::size_t size) {
    const std::string head = "REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Drellow107]\n";
    std::ofstream(dir / name, std::ios::binary)
        << head << std::string(size - head.size(), '\n');
    return (dir / name).string();
  };
  const std::string fifo = (dir / "fifo").string();
  // The standard library cannot make a pipe, hence the shell command. The quotes keep a directory
  // name with spaces in one piece.
  ASSERT_EQ(std::system(("mkfifo '" + fifo + "'").c_str()), 0);
  struct Case {
    std::string path;
    std::string error;  // empty: it loads
  };
  // The arguments run as the table is built, so the files exist before the first load. The two
  // sizes lie on either side of the limit, which itself is still accepted.
  const Case cases[] = {
      {write("at-the-cap.reg", MemoryRegistry::MaxRegFileSize), ""},
      {write("past-the-cap.reg", MemoryRegistry::MaxRegFileSize + 1),
       "larger than a settings file can be (1048576 bytes at most)"},
      {(dir / "missing.reg").string(), "cannot open it: No such file or directory"},
      {dir.string(), "a directory, not a settings file"},
      // Devices and pipes would be read for ever, or block before a byte comes.
      {"/dev/zero", "not a regular file"},
      {"/dev/urandom", "not a regular file"},
      {fifo, "not a regular file"},
      // A file of no size that cannot be read.
      {"/proc/self/mem", "cannot read it: Input/output error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    MemoryRegistry registry;
    EXPECT_EQ(registry.LoadRegFile(c.path), c.error.empty());
    EXPECT_EQ(registry.LoadError(), c.error);
  }
  MemoryRegistry text;
  // The header's 9 bytes put this text past the limit, which holds for text in memory as well as
  // for files.
  EXPECT_FALSE(text.LoadRegText("REGEDIT4\n" + std::string(MemoryRegistry::MaxRegFileSize, ';')));
  EXPECT_EQ(text.LoadError(), "larger than a settings file can be (1048576 bytes at most)");
  fs::remove_all(dir);
}

// Fixtures

const std::string kStore(StoreKeyPath);

// Gives the first `count` names in store order. The count must not exceed the number of names, as
// nothing here checks it.
std::vector<std::string> StoreNames(std::size_t count) {
  return std::vector<std::string>(StoreValueNames.begin(), StoreValueNames.begin() + count);
}

TEST(RegFixtures, HoldTheStoreTheyDescribe) {
  // What one fixture must hold: whether the key is there, how many values, and how the value that
  // sets it apart reads as a number and as text.
  struct Case {
    const char* file;
    bool keyExists;
    std::size_t valueCount;  // the first N store values, in store order
    std::string name;        // one value that makes the file what it is
    // Nothing stands for a read that fails, be it for a missing value or for a type that is not a
    // number.
    std::optional<std::int32_t> integer;
    std::optional<std::string> text;
  };
  const std::optional<std::int32_t> noInteger;
  const std::optional<std::string> noText;
  // A missing value reads as empty text, while one of an unsuitable type gives no text. So
  // FirstUse in the empty key expects "" and the number in first-use.reg expects nothing.
  const Case cases[] = {
      {"no-key.reg", false, 0, "FirstUse", noInteger, noText},
      {"empty-key.reg", true, 0, "FirstUse", noInteger, ""},
      {"first-use.reg", true, 23, "FirstUse", 1, noText},
      {"configured.reg", true, 23, "CustomText", noInteger, "MATRIX"},
      {"out-of-range.reg", true, 23, "Tracers", -1, noText},
      {"custom-text-dword.reg", true, 23, "CustomText", 1, noText},
      {"speed-string.reg", true, 23, "Speed", noInteger, "2"},
      {"qword-value.reg", true, 23, "Tracers", noInteger, noText},
      {"expand-text.reg", true, 23, "CustomText", noInteger, "%PATH%"},
      {"embedded-zero.reg", true, 23, "CustomText", noInteger, "AB"},
      {"empty-texts.reg", true, 23, "FontName", noInteger, ""},
      {"ends-before-cellsize.reg", true, 9, "CellSize", noInteger, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    MemoryRegistry registry;
    ASSERT_TRUE(registry.LoadRegFile(std::string(DRELLOW_FIXTURES) + "/" + c.file));
    EXPECT_EQ(registry.KeyExists(kStore), c.keyExists);
    // Compares order as well as names, so a fixture with its values shuffled fails.
    EXPECT_EQ(registry.ValueNames(kStore), StoreNames(c.valueCount));
    MemoryRegistryKey key(registry);
    ASSERT_EQ(key.OpenExisting(kStore), c.keyExists);
    // Without the key there is nothing to read, and the row's last two fields do not apply.
    if (!c.keyExists) continue;
    EXPECT_EQ(key.ReadInteger(c.name), c.integer);
    EXPECT_EQ(key.ReadText(c.name), c.text);
  }
}

TEST(RegFixtures, VariantsDifferFromConfiguredOnlyWhereTheySay) {
  MemoryRegistry configured;
  ASSERT_TRUE(configured.LoadRegFile(std::string(DRELLOW_FIXTURES) + "/configured.reg"));
  // Fixes the baseline: a store that is no longer at its first use.
  ASSERT_EQ(configured.Find(kStore, "FirstUse"), (RegistryValue{value_type::Dword, {0, 0, 0, 0}}));
  struct Case {
    const char* file;
    std::vector<std::string> differing;
  };
  const Case cases[] = {
      {"out-of-range.reg",
       {"Speed", "Tracers", "Erasers", "Density", "Scrolling", "Shocks", "CustomSubtle",
        "CustomOften", "CellSize"}},
      {"custom-text-dword.reg", {"CustomText"}},
      {"speed-string.reg", {"Speed"}},
      {"qword-value.reg", {"Tracers"}},
      {"expand-text.reg", {"CustomText"}},
      {"embedded-zero.reg", {"CustomText"}},
      {"empty-texts.reg", {"CustomText", "FontName"}},
      {"ends-before-cellsize.reg", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    MemoryRegistry registry;
    ASSERT_TRUE(registry.LoadRegFile(std::string(DRELLOW_FIXTURES) + "/" + c.file));
    // Goes through the variant's own names. The file that ends early is thus compared on the nine
    // values it has, and its missing ones are not counted as differences.
    for (const std::string& name : registry.ValueNames(kStore)) {
      const bool differs =
          std::find(c.differing.begin(), c.differing.end(), name) != c.differing.end();
      const bool same = registry.Find(kStore, name) == configured.Find(kStore, name);
      // Just one of the two may hold, so the check catches both a difference that is not listed
      // and a listed value that does not differ.
      EXPECT_NE(same, differs) << name;
    }
  }
}

// Read and write rules

struct ReadCase {
  const char* what;
  std::optional<RegistryValue> stored;  // nothing: the value is missing
  // What ReadInteger gives, and the source of the expected ReadBool result.
  std::optional<std::int32_t> integer;
  // What ReadText gives. Empty text and no text are different results.
  std::optional<std::string> text;
};

const std::vector<ReadCase>& ReadCases() {
  const std::optional<std::int32_t> fails;
  const std::optional<std::string> noText;
  // A dword of up to four bytes counts as a number, with the absent high bytes zero: 34 12 is
  // 0x1234 and no data is 0. Eight bytes fail, as do the other types whatever they hold. Text
  // comes from the two string types, unexpanded and cut at the first zero. A value without data
  // reads as empty text in each type tried here, and so does a missing one.
  static const std::vector<ReadCase> cases = {
      {"dword", RegistryValue{value_type::Dword, {0x2a, 0x01, 0, 0}}, 0x012a, noText},
      {"all-bits dword", RegistryValue{value_type::Dword, {0xff, 0xff, 0xff, 0xff}}, -1, noText},
      {"2-byte dword", RegistryValue{value_type::Dword, {0x34, 0x12}}, 0x1234, noText},
      {"dword without data", RegistryValue{value_type::Dword, {}}, 0, ""},
      {"8-byte dword", RegistryValue{value_type::Dword, {1, 0, 0, 0, 0, 0, 0, 0}}, fails, noText},
      {"qword", RegistryValue{value_type::Qword, {1, 0, 0, 0, 0, 0, 0, 0}}, fails, noText},
      {"big-endian dword", RegistryValue{value_type::DwordBigEndian, {0, 0, 0, 1}}, fails, noText},
      {"binary", RegistryValue{value_type::Binary, {0x41, 0x42}}, fails, noText},
      {"binary without data", RegistryValue{value_type::Binary, {}}, fails, ""},
      {"multi-sz", RegistryValue{value_type::MultiSz, Text({"a\0b\0\0", 5})}, fails, noText},
      {"sz", RegistryValue{value_type::Sz, Text({"7\0", 2})}, fails, "7"},
      {"sz of a zero byte", RegistryValue{value_type::Sz, {0}}, fails, ""},
      {"sz without data", RegistryValue{value_type::Sz, {}}, fails, ""},
      {"sz without zero", RegistryValue{value_type::Sz, Text("abc")}, fails, "abc"},
      {"sz with embedded zero", RegistryValue{value_type::Sz, Text({"AB\0CD\0", 6})}, fails, "AB"},
      {"expand-sz", RegistryValue{value_type::ExpandSz, Text({"%PATH%\0", 7})}, fails, "%PATH%"},
      {"missing", std::nullopt, fails, ""},
  };
  return cases;
}

TEST(RegistryRead, FollowsTheRulesForEachTypeAndSize) {
  for (const ReadCase& c : ReadCases()) {
    SCOPED_TRACE(c.what);
    MemoryRegistry registry;
    // Makes the key itself, so that the row without a stored value tests a missing value and not a
    // missing key.
    registry.CreateKey("Software\\Test");
    if (c.stored) registry.SetValue("Software\\Test", "Value", *c.stored);
    MemoryRegistryKey key(registry);
    ASSERT_TRUE(key.OpenExisting("Software\\Test"));
    // The three reads spell the name differently on purpose, because lookups ignore case.
    EXPECT_EQ(key.ReadInteger("value"), c.integer);
    // A bool is the integer compared with zero and fails where the integer does: all bits set is
    // true, a dword without data is false.
    EXPECT_EQ(key.ReadBool("VALUE"), c.integer ? std::optional(*c.integer != 0) : std::nullopt);
    EXPECT_EQ(key.ReadText("Value"), c.text);
  }
}

TEST(RegistryWrite, StoresDwordsLittleEndianAndTextWithItsZero) {
  MemoryRegistry registry;
  // An older value of another type and length, to be overwritten below under a different spelling.
  registry.SetValue("Software\\Test", "Replaced", {value_type::Sz, Text({"old\0", 4})});
  MemoryRegistryKey key(registry);
  ASSERT_TRUE(key.OpenExisting("Software\\Test"));
  EXPECT_TRUE(key.WriteInteger("Negative", -2));
  EXPECT_TRUE(key.WriteInteger("Order", 0x01020304));
  EXPECT_TRUE(key.WriteBool("True", true));
  EXPECT_TRUE(key.WriteBool("False", false));
  EXPECT_TRUE(key.WriteText("Text", "Courier New"));
  EXPECT_TRUE(key.WriteText("Empty", ""));
  EXPECT_TRUE(key.WriteInteger("replaced", 5));

  const auto at = [&](const char* name) { return registry.Find("Software\\Test", name); };
  // -2 is 0xfffffffe in two's complement, stored with its low byte first.
  EXPECT_EQ(at("Negative"), (RegistryValue{value_type::Dword, {0xfe, 0xff, 0xff, 0xff}}));
  EXPECT_EQ(at("Order"), (RegistryValue{value_type::Dword, {4, 3, 2, 1}}));
  EXPECT_EQ(at("True"), (RegistryValue{value_type::Dword, {1, 0, 0, 0}}));
  EXPECT_EQ(at("False"), (RegistryValue{value_type::Dword, {0, 0, 0, 0}}));
  // Eleven characters and the closing zero make 12 bytes.
  EXPECT_EQ(at("Text"), (RegistryValue{value_type::Sz, Text({"Courier New\0", 12})}));
  EXPECT_EQ(at("Empty"), (RegistryValue{value_type::Sz, {0}}));
  EXPECT_EQ(at("Replaced"), (RegistryValue{value_type::Dword, {5, 0, 0, 0}}));
  // The overwritten value keeps its place at the front and its first spelling, though its type has
  // changed from text to number.
  EXPECT_EQ(registry.ValueNames("Software\\Test"),
            (std::vector<std::string>{"Replaced", "Negative", "Order", "True", "False", "Text",
                                      "Empty"}));
  // The log holds names in the order and spelling of the writes made through the key. The value
  // set directly on the registry is not in it.
  EXPECT_EQ(registry.WriteLog(), (std::vector<std::string>{"Negative", "Order", "True", "False",
                                                           "Text", "Empty", "replaced"}));
}

// Opening, closing and failure knobs

TEST(RegistryKeyLifetime, OpenExistingNeverCreatesAndOpenOrCreateMakesParents) {
  MemoryRegistry registry;
  MemoryRegistryKey key(registry);
  EXPECT_FALSE(key.OpenExisting("Software\\Drellow107"));
  EXPECT_FALSE(registry.KeyExists("Software\\Drellow107"));
  // A failed open must not leave a parent behind either.
  EXPECT_FALSE(registry.KeyExists("Software"));
  EXPECT_FALSE(key.IsOpen());

  ASSERT_TRUE(key.OpenOrCreate("Software\\Drellow107"));
  EXPECT_TRUE(registry.KeyExists("Software"));
  ASSERT_TRUE(key.WriteInteger("Speed", 2));

  // A second key on the same registry sees the write at once, while the first is still open.
  MemoryRegistryKey other(registry);
  ASSERT_TRUE(other.OpenExisting("SOFTWARE\\drellow107"));
  EXPECT_EQ(other.ReadInteger("speed"), 2);
}

TEST(RegistryKeyLifetime, CountsOpenKeysAndFailsOnAClosedOne) {
  MemoryRegistry registry;
  registry.SetValue("Software\\Test", "V", {value_type::Dword, {1, 0, 0, 0}});
  {
    // The inner scope ends before the last checks, so the keys' destructors have run by then.
    MemoryRegistryKey first(registry);
    MemoryRegistryKey second(registry);
    ASSERT_TRUE(first.OpenExisting("Software\\Test"));
    ASSERT_TRUE(second.OpenOrCreate("Software\\Test"));
    EXPECT_EQ(registry.OpenKeyCount(), 2);
    // Opening again releases the key held before.
    ASSERT_TRUE(first.OpenExisting("Software"));
    EXPECT_EQ(registry.OpenKeyCount(), 2);
    // The key held before is released even though the new one cannot be opened, so the count falls
    // to 1 and `first` is closed.
    EXPECT_FALSE(first.OpenExisting("Software\\Missing"));
    EXPECT_EQ(registry.OpenKeyCount(), 1);

    second.Close();
    // Closing twice has no effect, and the count must not go below zero.
    second.Close();
    EXPECT_EQ(registry.OpenKeyCount(), 0);
    // V still exists in the registry; the read fails because the key is closed.
    EXPECT_FALSE(second.ReadInteger("V"));
    EXPECT_FALSE(second.ReadText("Missing"));  // not the empty text of an open key
    EXPECT_FALSE(second.WriteInteger("V", 2));
    EXPECT_FALSE(second.WriteText("T", "x"));
    // Opened again so that the destructor has a key to release.
    ASSERT_TRUE(second.OpenExisting("Software\\Test"));
  }
  EXPECT_EQ(registry.OpenKeyCount(), 0);  // the destructor closed `second`
  // Writes refused by a closed key leave no entry in the log.
  EXPECT_TRUE(registry.WriteLog().empty());
}

TEST(RegistryKeyLifetime, FailureKnobs) {
  MemoryRegistry registry;
  registry.CreateKey("Software\\Test");
  MemoryRegistryKey key(registry);

  // Makes opening fail although the key exists, and no open key may be counted for the attempt.
  registry.FailOpen = true;
  EXPECT_FALSE(key.OpenExisting("Software\\Test"));
  EXPECT_EQ(registry.OpenKeyCount(), 0);
  registry.FailOpen = false;

  // Affects the making of keys alone: nothing is left of the refused path, and an existing key can
  // still be opened.
  registry.FailCreate = true;
  EXPECT_FALSE(key.OpenOrCreate("Software\\New"));
  EXPECT_FALSE(registry.KeyExists("Software\\New"));
  EXPECT_EQ(registry.OpenKeyCount(), 0);
  EXPECT_TRUE(key.OpenExisting("Software\\Test"));  // opening an existing key is not creating

  // Refuses writes to one name, whatever its case or the type written, while other names go
  // through.
  registry.FailWriteOf("Density");
  EXPECT_TRUE(key.WriteInteger("Tracers", 1));
  EXPECT_FALSE(key.WriteInteger("density", 1));
  EXPECT_FALSE(key.WriteText("DENSITY", "1"));
  EXPECT_TRUE(key.WriteText("CustomText", "x"));
  EXPECT_FALSE(registry.Find("Software\\Test", "Density"));
  // Refused writes are not logged, so the log shows what was really stored.
  EXPECT_EQ(registry.WriteLog(), (std::vector<std::string>{"Tracers", "CustomText"}));
}

}  // namespace
}  // namespace drellow
