#include "ui/controls/ResolvedTypefaces.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace ostrel {

namespace {

// One face of a family: where it is and what FreeType calls its style.
struct Face {
    std::string file;
    int index = 0;
    juce::String style;
};

// Ranks "Regular", "Roman", "Book" before bold and italic styles, as the toolkit orders a family.
int styleNormalcy(const juce::String& style)
{
    if (style == "Regular")
        return 0;
    if (style == "Roman")
        return 1;
    if (style == "Book")
        return 2;
    if (style.containsIgnoreCase("Bold"))
        return 3;
    if (style.containsIgnoreCase("Italic"))
        return 4;
    return 5;
}

bool hasScannedExtension(const std::string& file)
{
    return juce::File(file).hasFileExtension("ttf;pfb;pcf;otf");
}

// A FreeType face whose glyphs are outlines in units of the font's height, the toolkit's own
// measure: advances and kerning divided by ascender − descender, y pointing down.
class ResolvedTypeface final : public juce::Typeface {
public:
    ResolvedTypeface(FT_Face face, const juce::String& name, const juce::String& styleName)
        : juce::Typeface(name, styleName), face_(face),
          height_(float(face->ascender - face->descender)), ascent_(float(face->ascender) / height_)
    {
    }
    ~ResolvedTypeface() override { FT_Done_Face(face_); }
    ResolvedTypeface(const ResolvedTypeface&) = delete;
    ResolvedTypeface& operator=(const ResolvedTypeface&) = delete;

    float getAscent() const override { return ascent_; }
    float getDescent() const override { return 1.0f - ascent_; }
    float getHeightToPointsFactor() const override { return ascent_; }

    float getStringWidth(const juce::String& text) override
    {
        float x = 0;
        for (auto t = text.getCharPointer(); !t.isEmpty();) {
            const auto c = t.getAndAdvance();
            if (const auto advance = spacing(c, *t))
                x += *advance;
            else if (auto fallback = getFallbackTypeface(); fallback != nullptr && fallback.get() != this)
                x += fallback->getStringWidth(juce::String::charToString(c));
        }
        return x;
    }

    void getGlyphPositions(const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets) override
    {
        xOffsets.add(0);
        float x = 0;
        for (auto t = text.getCharPointer(); !t.isEmpty();) {
            const auto c = t.getAndAdvance();
            float width = 0;
            int glyph = 0;
            if (const auto advance = spacing(c, *t)) {
                width = *advance;
                glyph = int(c);
            } else if (auto fallback = getFallbackTypeface(); fallback != nullptr && fallback.get() != this) {
                juce::Array<int> subGlyphs;
                juce::Array<float> subOffsets;
                fallback->getGlyphPositions(juce::String::charToString(c), subGlyphs, subOffsets);
                if (!subGlyphs.isEmpty()) {
                    glyph = subGlyphs.getFirst();
                    width = subOffsets[1];
                }
            }
            x += width;
            glyphs.add(glyph);
            xOffsets.add(x);
        }
    }

    // Glyph numbers are characters, as for the toolkit's own FreeType faces.
    bool getOutlineForGlyph(int glyphNumber, juce::Path& path) override
    {
        const std::lock_guard lock(mutex_);
        if (const auto* glyph = glyphFor(juce::juce_wchar(glyphNumber))) {
            path = glyph->outline;
            return true;
        }
        if (auto fallback = getFallbackTypeface(); fallback != nullptr && fallback.get() != this)
            return fallback->getOutlineForGlyph(glyphNumber, path);
        return false;
    }

    juce::EdgeTable* getEdgeTableForGlyph(int glyphNumber, const juce::AffineTransform& transform,
                                          float fontHeight) override
    {
        const std::lock_guard lock(mutex_);
        const auto* glyph = glyphFor(juce::juce_wchar(glyphNumber));
        if (!glyph) {
            if (auto fallback = getFallbackTypeface(); fallback != nullptr && fallback.get() != this)
                return fallback->getEdgeTableForGlyph(glyphNumber, transform, fontHeight);
            return nullptr;
        }
        if (glyph->outline.isEmpty())
            return nullptr;
        // The toolkit's glyph cache holds fewer glyphs than a window shows and asks again for the
        // ones it dropped: a copy of the table made before costs far less than flattening the
        // outline again.
        const EdgeTableKey key{
            glyphNumber,
            {transform.mat00, transform.mat01, transform.mat02, transform.mat10, transform.mat11, transform.mat12}};
        auto found = edgeTables_.find(key);
        if (found == edgeTables_.end()) {
            if (edgeTables_.size() >= maximumEdgeTables)
                edgeTables_.clear();
            const auto& outline = glyph->outline;
            found =
                edgeTables_
                    .emplace(key,
                             std::make_unique<juce::EdgeTable>(
                                 outline.getBoundsTransformed(transform).getSmallestIntegerContainer().expanded(1, 0),
                                 outline, transform))
                    .first;
        }
        return new juce::EdgeTable(*found->second);
    }

private:
    struct Glyph {
        FT_UInt index = 0;
        float advance = 0;
        juce::Path outline;
    };

    // The advance of `c` when `next` follows it (0: nothing follows); none when the face cannot
    // draw it.
    std::optional<float> spacing(juce::juce_wchar c, juce::juce_wchar next)
    {
        const std::lock_guard lock(mutex_);
        const auto* glyph = glyphFor(c);
        if (!glyph)
            return std::nullopt;
        float advance = glyph->advance;
        if (next != 0 && FT_HAS_KERNING(face_)) {
            const auto left = glyph->index;
            const auto* following = glyphFor(next);
            const auto right = following ? following->index : FT_Get_Char_Index(face_, FT_ULong(next));
            const auto key = (uint64_t(left) << 32) | right;
            auto found = kerning_.find(key);
            if (found == kerning_.end()) {
                FT_Vector amount{};
                const bool read = FT_Get_Kerning(face_, left, right, FT_KERNING_UNSCALED, &amount) == 0;
                found = kerning_.emplace(key, read ? float(amount.x) / height_ : 0.0f).first;
            }
            advance += found->second;
        }
        return advance;
    }

    const Glyph* glyphFor(juce::juce_wchar c)
    {
        if (const auto found = glyphs_.find(c); found != glyphs_.end())
            return found->second ? &*found->second : nullptr;
        auto& slot = glyphs_[c];
        const auto index = FT_Get_Char_Index(face_, FT_ULong(c));
        if (FT_Load_Glyph(face_, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP | FT_LOAD_IGNORE_TRANSFORM | FT_LOAD_NO_HINTING) != 0 ||
            face_->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
            return nullptr;
        Glyph glyph;
        glyph.index = index;
        glyph.advance = float(face_->glyph->metrics.horiAdvance) / height_;
        if (!outlineOf(face_->glyph->outline, glyph.outline))
            return nullptr;
        slot = std::move(glyph);
        return &*slot;
    }

    bool outlineOf(FT_Outline& outline, juce::Path& path) const
    {
        struct Drawing {
            juce::Path& path;
            float scale;
            bool open = false;
            juce::Point<float> at(const FT_Vector* v) const { return {float(v->x) * scale, -float(v->y) * scale}; }
        } drawing{path, 1.0f / height_};
        FT_Outline_Funcs funcs{};
        funcs.move_to = [](const FT_Vector* to, void* user) {
            auto& d = *static_cast<Drawing*>(user);
            if (d.open)
                d.path.closeSubPath();
            d.path.startNewSubPath(d.at(to));
            d.open = true;
            return 0;
        };
        funcs.line_to = [](const FT_Vector* to, void* user) {
            auto& d = *static_cast<Drawing*>(user);
            d.path.lineTo(d.at(to));
            return 0;
        };
        funcs.conic_to = [](const FT_Vector* control, const FT_Vector* to, void* user) {
            auto& d = *static_cast<Drawing*>(user);
            d.path.quadraticTo(d.at(control), d.at(to));
            return 0;
        };
        funcs.cubic_to = [](const FT_Vector* control1, const FT_Vector* control2, const FT_Vector* to, void* user) {
            auto& d = *static_cast<Drawing*>(user);
            d.path.cubicTo(d.at(control1), d.at(control2), d.at(to));
            return 0;
        };
        if (FT_Outline_Decompose(&outline, &funcs, &drawing) != 0)
            return false;
        if (drawing.open)
            path.closeSubPath();
        return true;
    }

    // A glyph at one size and slant: the transform the toolkit draws it with.
    struct EdgeTableKey {
        int glyph = 0;
        std::array<float, 6> transform{};
        bool operator==(const EdgeTableKey&) const = default;
    };
    struct EdgeTableKeyHash {
        size_t operator()(const EdgeTableKey& key) const noexcept
        {
            size_t hash = std::hash<int>()(key.glyph);
            for (const float value : key.transform)
                hash = hash * 1000003u ^ std::hash<float>()(value);
            return hash;
        }
    };
    static constexpr size_t maximumEdgeTables = 4096;

    FT_Face face_;
    const float height_, ascent_;
    std::mutex mutex_;
    std::unordered_map<juce::juce_wchar, std::optional<Glyph>> glyphs_;
    std::unordered_map<uint64_t, float> kerning_;
    std::unordered_map<EdgeTableKey, std::unique_ptr<juce::EdgeTable>, EdgeTableKeyHash> edgeTables_;
};

// The toolkit's preferred families for its three default names, in its order.
struct DefaultFamily {
    juce::String placeholder;
    std::vector<const char*> preferred;
    bool monospaced;
};

const std::array<DefaultFamily, 3>& defaultFamilies()
{
    static const std::array<DefaultFamily, 3> families{{
        {juce::Font::getDefaultSansSerifFontName(),
         {"Verdana", "Bitstream Vera Sans", "Luxi Sans", "Liberation Sans", "DejaVu Sans", "Sans"},
         false},
        {juce::Font::getDefaultSerifFontName(),
         {"Bitstream Vera Serif", "Times", "Nimbus Roman", "Liberation Serif", "DejaVu Serif", "Serif"},
         false},
        {juce::Font::getDefaultMonospacedFontName(),
         {"DejaVu Sans Mono", "Bitstream Vera Sans Mono", "Sans Mono", "Liberation Mono", "Courier", "DejaVu Mono",
          "Mono"},
         true},
    }};
    return families;
}

class Resolver {
public:
    // Never destroyed: a typeface the toolkit still holds at exit closes its face in a live library.
    static Resolver& shared()
    {
        static auto* resolver = new Resolver;
        return *resolver;
    }

    juce::Typeface::Ptr find(const juce::String& name, const juce::String& requestedStyle)
    {
        const std::lock_guard lock(mutex_);
        if (!library_)
            return nullptr;
        const auto key = std::make_pair(name, requestedStyle);
        if (const auto found = typefaces_.find(key); found != typefaces_.end())
            return found->second;
        auto& typeface = typefaces_[key];
        const auto* family = familyFor(name);
        if (!family || family->faces.empty())
            return nullptr;
        // The requested style where the family has it, else its most regular one.
        const auto& faces = family->faces;
        const bool has = std::any_of(faces.begin(), faces.end(), [&](const Face& f) { return f.style == requestedStyle; });
        const auto style = has ? requestedStyle : faces.front().style;
        const auto face = std::find_if(faces.begin(), faces.end(),
                                       [&](const Face& f) { return f.style.equalsIgnoreCase(style); });
        FT_Face opened = nullptr;
        if (FT_New_Face(library_, face->file.c_str(), face->index, &opened) != 0)
            return nullptr;
        if (FT_Select_Charmap(opened, FT_ENCODING_UNICODE) != 0 && opened->num_charmaps > 0)
            FT_Set_Charmap(opened, opened->charmaps[0]);
        typeface = new ResolvedTypeface(opened, family->name, style);
        return typeface;
    }

private:
    struct Family {
        juce::String name;
        std::vector<Face> faces; // in the toolkit's order: the most regular style first
    };

    Resolver()
    {
        if (std::getenv("JUCE_FONT_PATH") == nullptr && FT_Init_FreeType(&library_) != 0)
            library_ = nullptr;
        // fontconfig keeps the configuration that the first family lookup loads until FcFini, and
        // part of it is held where no pointer leads (a leak checker reports it as lost). Nothing
        // else in the program asks fontconfig, and the typefaces keep only FreeType faces, so it
        // is released at exit, after the window and its typeface thread are gone.
        if (library_)
            std::atexit(&FcFini);
    }

    const Family* familyFor(const juce::String& placeholder)
    {
        if (const auto found = families_.find(placeholder); found != families_.end())
            return found->second ? &*found->second : nullptr;
        auto& slot = families_[placeholder];
        const auto defaults = std::find_if(defaultFamilies().begin(), defaultFamilies().end(),
                                           [&](const DefaultFamily& f) { return f.placeholder == placeholder; });
        if (defaults == defaultFamilies().end())
            return nullptr;
        for (const auto* preferred : defaults->preferred)
            if (auto family = installed(preferred, defaults->monospaced)) {
                slot = std::move(family);
                return &*slot;
            }
        return nullptr;
    }

    // The family's scalable faces as FreeType names them, when fontconfig knows it by that exact
    // name (and, for the monospaced name, one face is of fixed width).
    std::optional<Family> installed(const char* name, bool monospaced)
    {
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name));
        FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, nullptr);
        FcFontSet* set = FcFontList(nullptr, pattern, objects);
        FcObjectSetDestroy(objects);
        FcPatternDestroy(pattern);
        if (!set)
            return std::nullopt;
        Family family{name, {}};
        bool fixedWidth = false;
        std::vector<std::tuple<int, juce::String, int, std::string>> ordered;
        for (int i = 0; i < set->nfont; ++i) {
            FcChar8* file = nullptr;
            int index = 0;
            if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch)
                continue;
            FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index);
            const std::string path(reinterpret_cast<const char*>(file));
            if (!hasScannedExtension(path))
                continue;
            FT_Face face = nullptr;
            if (FT_New_Face(library_, path.c_str(), index, &face) != 0)
                continue;
            if ((face->face_flags & FT_FACE_FLAG_SCALABLE) != 0 && face->family_name != nullptr &&
                juce::String(face->family_name) == family.name) {
                const juce::String style(face->style_name ? face->style_name : "");
                fixedWidth = fixedWidth || (face->face_flags & FT_FACE_FLAG_FIXED_WIDTH) != 0;
                ordered.emplace_back(styleNormalcy(style), style, index, path);
            }
            FT_Done_Face(face);
        }
        FcFontSetDestroy(set);
        if (ordered.empty() || (monospaced && !fixedWidth))
            return std::nullopt;
        std::sort(ordered.begin(), ordered.end());
        for (auto& [normalcy, style, index, path] : ordered)
            family.faces.push_back({path, index, style});
        return family;
    }

    std::mutex mutex_;
    FT_Library library_ = nullptr;
    std::map<juce::String, std::optional<Family>> families_;
    std::map<std::pair<juce::String, juce::String>, juce::Typeface::Ptr> typefaces_;
};

} // namespace

juce::Typeface::Ptr ResolvedTypefaces::find(const juce::Font& font)
{
    return Resolver::shared().find(font.getTypefaceName(), font.getTypefaceStyle());
}

ResolvedTypefaceLook::ResolvedTypefaceLook()
    : preparing_([sans = juce::Font::getDefaultSansSerifFontName()] {
          // What the first text of a window needs: the default family's regular and bold faces.
          // Reading fontconfig's configuration and cache and opening the family's files takes a
          // while, which the application spends building its session and window; the first
          // measure waits for whatever is left of it.
          Resolver::shared().find(sans, "Regular");
          Resolver::shared().find(sans, "Bold");
      })
{
}

ResolvedTypefaceLook::~ResolvedTypefaceLook()
{
    preparing_.join();
}

juce::Typeface::Ptr ResolvedTypefaceLook::getTypefaceForFont(const juce::Font& font)
{
    if (auto typeface = ResolvedTypefaces::find(font))
        return typeface;
    return juce::LookAndFeel_V4::getTypefaceForFont(font);
}

std::unique_ptr<juce::LowLevelGraphicsContext>
ResolvedTypefaceLook::createGraphicsContext(const juce::Image& image, juce::Point<int> origin,
                                            const juce::RectangleList<int>& clip)
{
    return std::make_unique<WindowRenderer>(image, origin, clip, glyphs_);
}

} // namespace ostrel
