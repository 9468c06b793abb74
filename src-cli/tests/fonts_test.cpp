// The installed font families: the order and merging every system shares,
// and the list fontconfig gives on this machine.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/fonts.h"

namespace dialsmith::platform {
namespace {

// Whether fontconfig here has the DejaVu fonts (Debian's fonts-dejavu-core,
// which scripts/install-deps.sh installs).
bool dejavu_present() {
  // The skip decision comes from a plain file check rather than from the font code under test.
  return std::filesystem::exists("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf");
}

// Normalizing sorts names ignoring case, with ties broken by bytes. Names that are equal ignoring
// case merge into one entry, which is monospaced if any merged face was, and empty names are
// dropped. Bytes above ASCII are not case-folded, so "Ünïcode" sorts after "Zed".
TEST(Fonts, NormalizedFamiliesAreSortedAndMerged) {
  struct Case {
    const char* name;
    std::vector<FontFamily> raw;
    std::vector<FontFamily> expected;
  };
  const Case cases[] = {
      {"empty", {}, {}},
      {"sorted ignoring case, then by bytes",
       {{"b", false}, {"DejaVu Sans", false}, {"B", false}, {"a", true}, {"Zed", false}},
       {{"a", true}, {"B", false}, {"DejaVu Sans", false}, {"Zed", false}}},
      {"one entry per name, monospaced when any face is",
       {{"Mono", false}, {"Mono", true}, {"Mono", false}, {"Sans", false}, {"Sans", false}},
       {{"Mono", true}, {"Sans", false}}},
      {"a name in two cases is one family",
       {{"fira code", false}, {"Fira Code", true}},
       {{"Fira Code", true}}},
      {"a prefix sorts first", {{"Noto Sans Mono", true}, {"Noto Sans", false}},
       {{"Noto Sans", false}, {"Noto Sans Mono", true}}},
      {"empty names are dropped", {{"", true}, {"X", false}}, {{"X", false}}},
      {"bytes above ASCII sort after it", {{"Ünïcode", false}, {"Zed", false}},
       {{"Zed", false}, {"Ünïcode", false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(normalized_font_families(c.raw), c.expected);
  }
}

// Normalizing the installed list must leave it unchanged, so it is already sorted and merged and
// has no empty names. Every listed name must also be found by is_font_installed.
TEST(Fonts, InstalledListIsSortedUniqueAndCached) {
  const std::vector<FontFamily>& families = installed_font_families();
  EXPECT_EQ(families, normalized_font_families(families));
  for (const FontFamily& family : families) {
    EXPECT_FALSE(family.name.empty());
    EXPECT_TRUE(is_font_installed(family.name)) << family.name;
  }
  // A name matching no family and the empty name both report not installed.
  EXPECT_FALSE(is_font_installed("No Such Font Family 7f3a"));
  EXPECT_FALSE(is_font_installed(""));

  // One list for the process, whichever thread asks first.
  std::vector<const std::vector<FontFamily>*> seen(4);
  std::vector<std::thread> threads;
  // Each thread writes only its own slot, captured by reference, so no lock is needed. The check
  // compares addresses rather than contents, which shows that all four threads get the very vector
  // returned above.
  for (auto& slot : seen) threads.emplace_back([&slot] { slot = &installed_font_families(); });
  for (auto& thread : threads) thread.join();
  for (const auto* list : seen) EXPECT_EQ(list, &families);
}

// When the font files are absent, this test is skipped rather than failed.
TEST(Fonts, FontconfigFindsDejaVu) {
  if (!dejavu_present()) GTEST_SKIP() << "the DejaVu fonts are not installed";
  const std::vector<FontFamily>& families = installed_font_families();
  const auto find = [&](std::string_view name) -> const FontFamily* {
    for (const FontFamily& family : families) {
      if (family.name == name) return &family;
    }
    return nullptr;
  };
  const FontFamily* mono = find("DejaVu Sans Mono");
  ASSERT_NE(mono, nullptr);
  EXPECT_TRUE(mono->monospaced);
  const FontFamily* sans = find("DejaVu Sans");
  ASSERT_NE(sans, nullptr);
  EXPECT_FALSE(sans->monospaced);
  // Lookups ignore case but need the whole name: "DejaVu Sans Mon", a prefix of an installed
  // family, does not match.
  EXPECT_TRUE(is_font_installed("dejavu sans mono"));
  EXPECT_TRUE(is_font_installed("DEJAVU SANS"));
  EXPECT_FALSE(is_font_installed("DejaVu Sans Mon"));
}

}  // namespace
}  // namespace dialsmith::platform
