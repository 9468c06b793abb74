// The installed families from fontconfig, the font service of Linux desktops
// and the one WezTerm itself asks there.
//
// The configuration is loaded for this one listing and released after it, so
// no fontconfig state outlives the call. A family's names are those fontconfig
// matches by: a face may carry several (the typographic family and a
// legacy one, "DejaVu Sans" and "DejaVu Sans Condensed"), and translations;
// we keep the English ones, or the first when a face has no English name.
#include <fontconfig/fontconfig.h>

#include <memory>

#include "platform/fonts.h"

namespace dialsmith::platform {

namespace {

template <typename T, void (*Destroy)(T*)>
struct Deleter {
  void operator()(T* p) const { Destroy(p); }
};
using ConfigPtr = std::unique_ptr<FcConfig, Deleter<FcConfig, FcConfigDestroy>>;
using PatternPtr = std::unique_ptr<FcPattern, Deleter<FcPattern, FcPatternDestroy>>;
using ObjectSetPtr = std::unique_ptr<FcObjectSet, Deleter<FcObjectSet, FcObjectSetDestroy>>;
using FontSetPtr = std::unique_ptr<FcFontSet, Deleter<FcFontSet, FcFontSetDestroy>>;

bool is_monospaced(FcPattern* face) {
  int spacing = FC_PROPORTIONAL;
  if (FcPatternGetInteger(face, FC_SPACING, 0, &spacing) != FcResultMatch) return false;
  return spacing == FC_MONO || spacing == FC_DUAL || spacing == FC_CHARCELL;
}

void add_names(FcPattern* face, std::vector<FontFamily>& out) {
  const bool monospaced = is_monospaced(face);
  const std::size_t before = out.size();
  FcChar8* first = nullptr;
  FcChar8* name = nullptr;
  for (int i = 0; FcPatternGetString(face, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
    if (i == 0) first = name;
    FcChar8* lang = nullptr;
    const bool has_lang = FcPatternGetString(face, FC_FAMILYLANG, i, &lang) == FcResultMatch;
    const std::string_view language = has_lang ? reinterpret_cast<const char*>(lang) : "";
    if (!has_lang || language == "en" || language.starts_with("en-")) {
      out.push_back({reinterpret_cast<const char*>(name), monospaced});
    }
  }
  if (out.size() == before && first != nullptr) out.push_back({reinterpret_cast<const char*>(first), monospaced});
}

}  // namespace

std::vector<FontFamily> system_font_families() {
  const ConfigPtr config(FcInitLoadConfigAndFonts());
  if (!config) return {};
  const PatternPtr pattern(FcPatternCreate());
  const ObjectSetPtr objects(FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, FC_SPACING, nullptr));
  if (!pattern || !objects) return {};
  const FontSetPtr faces(FcFontList(config.get(), pattern.get(), objects.get()));
  if (!faces) return {};
  std::vector<FontFamily> families;
  for (int i = 0; i < faces->nfont; ++i) add_names(faces->fonts[i], families);
  return families;
}

}  // namespace dialsmith::platform
