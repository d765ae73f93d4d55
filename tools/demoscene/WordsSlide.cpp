/*
 * Builds the words slide and stores every picture and effect it needs in the resource record.
 * WriteWordsSlide first rasterises four texts with SetText and gives up, returning false, if any
 * has no coverage. It then writes the slide container, a light record over the violet sky, and the
 * scene objects: a discharge, a static title, a scrolling banner, shadowed words on a panel, a
 * scrolling ticker, and the shared demo animations. Last, it adds the sky, glow, frame, keyed and
 * effect resources to the record under the same path and id pairs or GUIDs that the written
 * objects name.
 */
#include "tools/demoscene/WordsSlide.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "objectmodel/ResourceBlob.h"
#include "platform/crt/Guid.h"
#include "render/resources/BuiltinEffects.h"
#include "render/resources/SharedResource.h"
#include "tests/support/DischargeWriter.h"
#include "tests/support/PictureSceneWriter.h"
#include "tests/support/TextObjectWriter.h"
#include "tools/demoscene/DemoAnimations.h"
#include "tools/demoscene/PngPicture.h"
#include "tools/demoscene/TextPicture.h"

namespace {

using description_writer::StoredLink;
using description_writer::TimelineKind;

constexpr std::uint32_t kWordsWidth = 1920;
constexpr std::uint32_t kWordsHeight = 1080;
constexpr char16_t kWordsPath[] = u"pictures\\words.png";
constexpr std::int64_t kWordsId = 701;
const StoredLink kGlowLink{u"pictures\\words-glow.png", 702};
const StoredLink kPanelTextLink{u"pictures\\words-panel-text.png", 703};
const StoredLink kPanelLink{u"pictures\\words-panel.png", 704};
const StoredLink kTickerLink{u"pictures\\words-ticker.png", 705};
const StoredLink kTextEffectLink{u"effects\\text-description.fx", 710};
// These fixed GUIDs join each text description to its keyed picture in record.guidTextures, so the
// same key has to be used in both places.
const crt::Guid kTitleKey = crt::ParseGuid("{3C0A5E1B-7D24-4F86-9B31-2E5C8A6D4F10}");
const crt::Guid kBannerKey = crt::ParseGuid("{8E4B2D6F-1A93-4C57-B8E2-5F0D3A7C9B21}");

// Each channel is clamped to 0..255 and rounded, then packed as 0xRRGGBB. For example, (300,
// 127.6, -4) becomes 0xFF8000.
std::uint32_t PackedRgb(double r, double g, double b)
{
    const auto c = [](double v) { return std::uint32_t(std::lround(std::clamp(v, 0.0, 255.0))); };
    return (c(r) << 16) | (c(g) << 8) | c(b);
}

// A deep blue sky brightening to violet at a low horizon, dark ground.
std::uint32_t VioletHorizonSky(std::uint32_t px, std::uint32_t py)
{
    // t is the row centre as a fraction of the height, with 0 at the top. The horizon wobbles
    // between 0.75 and 0.81 as px changes, and rows below it are flat ground.
    const double t = (py + 0.5) / kWordsHeight;
    const double horizon = 0.78 + 0.03 * std::sin(px / 140.0);
    if (t > horizon)
        return PackedRgb(10, 12, 22);
    // The glow is a Gaussian above the horizon. At the horizon glow is 1, giving (82, 46, 124);
    // 0.18 higher it has fallen to about 0.37.
    const double glow = std::exp(-std::pow((horizon - t) / 0.18, 2.0));
    return PackedRgb(12 + 70 * glow, 16 + 30 * glow, 44 + 80 * glow);
}

// White letters whose alpha is the coverage.
std::vector<std::uint8_t> LetterPixels(const TextPicture& text)
{
    std::vector<std::uint8_t> rgba;
    // Four RGBA bytes for each coverage byte, in the coverage's own row order.
    rgba.reserve(text.coverage.size() * 4);
    for (const std::uint8_t c : text.coverage)
        rgba.insert(rgba.end(), {255, 255, 255, c});
    return rgba;
}

// A rounded, half-transparent panel of the text picture's size.
std::vector<std::uint8_t> PanelPixels(std::uint32_t width, std::uint32_t height)
{
    // dx and dy measure how far the pixel centre lies outside an inner rectangle inset by radius.
    // Alpha ramps over one pixel at the rounded edge. With height 100 and radius 30, the corner
    // pixel (0.5, 0.5) lies 41.7 out, so it is transparent. Centre pixels have dx = dy = 0, so
    // they get alpha 170.
    const double radius = height * 0.3;
    std::vector<std::uint8_t> rgba;
    rgba.reserve(std::size_t(width) * height * 4);
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x) {
            const double dx = std::max({radius - (x + 0.5), (x + 0.5) - (width - radius), 0.0});
            const double dy = std::max({radius - (y + 0.5), (y + 0.5) - (height - radius), 0.0});
            const double inside = std::clamp(radius - std::sqrt(dx * dx + dy * dy), 0.0, 1.0);
            rgba.insert(rgba.end(), {30, 60, 110, std::uint8_t(std::lround(170 * inside))});
        }
    return rgba;
}

// A soft glow along u, brightest on the middle line, so that the glow of
// one segment runs on into the next.
std::vector<std::uint8_t> GlowPixels(std::uint32_t side)
{
    std::vector<std::uint8_t> rgba;
    for (std::uint32_t y = 0; y < side; ++y)
        for (std::uint32_t x = 0; x < side; ++x) {
            // v depends only on the row and runs from -1 to 1, so every column is the same. With
            // side 64, row 31 gives v ≈ -0.016 and alpha ≈ 255, while the edge rows fall to 0.
            const double v = (y + 0.5) / side * 2 - 1;
            const double a = std::exp(-v * v * 4.0) * std::clamp(1 - std::fabs(v), 0.0, 1.0);
            rgba.insert(rgba.end(), {255, 255, 255, std::uint8_t(std::lround(255 * a))});
        }
    return rgba;
}

ModuleResourceBlob Blob(const std::u16string& path, std::vector<std::uint8_t> bytes)
{
    // The stored name is the text after the last backslash. If there is none, rfind gives npos,
    // and npos + 1 wraps to 0, so the whole path is kept.
    ModuleResourceBlob stored(path.substr(path.rfind(u'\\') + 1));
    stored.SetBytes(std::move(bytes));
    return stored;
}

// A random timeline whose on and off phases each have one length, so that
// it repeats evenly.
void RepeatingTimeline(description_writer::TimingFields& timing, std::uint32_t on, std::uint32_t off,
                    std::uint32_t fade)
{
    // Setting min equal to max fixes each phase's length. The ticker, for example, gets 1000 on,
    // 150 off and 40 fade every cycle.
    timing.selector = 1;
    timing.kind = TimelineKind::Random;
    timing.onMin = timing.onMax = on;
    timing.offMin = timing.offMax = off;
    timing.fadeIn = timing.fadeOut = fade;
}

void WriteDischargeObject(DocumentWriter& w)
{
    // The arc runs between the two fixed points, and its sprites draw the glow picture stored
    // under kGlowLink.
    discharge_writer::DischargeFields d;
    d.start = {260.0f, 840.0f, 0.0f};
    d.end = {860.0f, 610.0f, 0.0f};
    d.jitter = 45;
    d.morphSpeed = 60;
    d.glow.glowColour = 0x00FF8030; // blue
    d.glow.brightness = 150;
    d.glow.fx.effect = {u"common_res.dll", kCommonResDischargeEffect};
    description_writer::SpriteFields& sprite = d.glow.fx.sprite;
    sprite.spriteCount = 12;
    sprite.spriteSize = 60;
    sprite.blendMode = 1;
    sprite.colour = 0x00FFF0E0;
    sprite.secondImage = kGlowLink;
    sprite.view.base.name = u"Discharge";
    discharge_writer::WriteDischarge(w, d);
}

text_writer::StaticTextDescriptionFields Description(const crt::Guid& key, std::u16string name,
                                                     std::u16string words, const TextPicture& text, float x, float y)
{
    // The font height is the rasterised picture's height, and the static width and height start
    // out at the picture's size.
    text_writer::StaticTextDescriptionFields t;
    t.text = std::move(words);
    t.font = {int(text.height), 400, 0, u"DejaVu Sans"};
    t.keyGuid = key;
    t.keyName = name;
    t.stat.centre = {x, y, 0.0f};
    t.stat.width = text.width;
    t.stat.height = text.height;
    t.stat.base.fx.effect = kTextEffectLink;
    t.stat.base.fx.sprite.colour = 0x00FFFFFF;
    t.stat.base.fx.sprite.view.base.name = name;
    return t;
}

text_writer::StaticTextFields TextItem(std::u16string name, std::u16string words, const TextPicture& text,
                                       float width, float x, float y)
{
    text_writer::StaticTextFields t;
    t.properties.text = std::move(words);
    t.properties.face = u"DejaVu Sans";
    t.object.turnSpeed = 0;
    // The rectangle's height is the text picture's, but its width comes from the caller, so the
    // ticker can be wider than its words.
    t.object.single.corners = particle_writer::RectangleCorners(width, float(text.height), x, y);
    t.object.single.controller.base.name = name;
    return t;
}

// The ASCII words as stored text.
std::u16string Wide(const std::string& words)
{
    // Each byte is widened on its own, so only ASCII text maps to the right characters.
    return std::u16string(words.begin(), words.end());
}

GuidTextureRecord KeyedPicture(const crt::Guid& guid, const std::u16string& name, const TextPicture& text)
{
    GuidTextureRecord stored;
    stored.key.guid = guid;
    stored.key.name = name;
    // The blob is named after the key name plus ".png" and holds the white-letter RGBA picture.
    stored.blob = ResourceBlob(name + u".png");
    stored.blob.SetBytes(EncodePng(text.width, text.height, 4, LetterPixels(text)));
    return stored;
}

} // namespace

bool WriteWordsSlide(DocumentWriter& w, DocResManagerRecord& record)
{
    const std::string titleWords = "Orvanta";
    // The trailing spaces widen the banner picture, and scrolling.tileWidth is that width, so
    // repeated tiles are spaced apart.
    const std::string bannerWords = "Pictures that live on your desktop   ";
    const std::string panelWords = "Words with a shadow";
    const std::string tickerWords = "Sparks, text and light, all from one document";
    const TextPicture title = SetText(ORVANTA_DEMO_FONT, titleWords, 150.0f, 12);
    const TextPicture banner = SetText(ORVANTA_DEMO_FONT, bannerWords, 52.0f, 6);
    const TextPicture panel = SetText(ORVANTA_DEMO_FONT, panelWords, 60.0f, 24);
    const TextPicture ticker = SetText(ORVANTA_DEMO_FONT, tickerWords, 40.0f, 4);
    // This check runs before anything is written, so a false return leaves w without a partial
    // slide.
    for (const TextPicture* text : {&title, &banner, &panel, &ticker})
        if (text->coverage.empty())
            return false;

    w.Section(u"DS_SlideContainer", 6);
    // These follow the order WriteSlide in main.cpp uses: zero, fade-in 1.5, fade-out 1.5, hold
    // 12, zero, then the name.
    w.Int(0).Float(1.5f).Float(1.5f).Float(12.0f).Int(0).WideString(u"Words");
    picture_scene_writer::LightFields light;
    light.backgroundPath = kWordsPath;
    light.backgroundId = kWordsId;
    light.camera.mode = 0;
    picture_scene_writer::WriteLightRecord(w, light);
    // The 5 counts the discharge, title, banner, shadowed words and ticker written below. Changing
    // the objects means changing this count.
    w.Count(5 + kDemoAnimationObjects);
    WriteDischargeObject(w);

    text_writer::WriteStaticTextDescription(w, Description(kTitleKey, u"title", Wide(titleWords), title, 960.0f, 190.0f));
    text_writer::ScrollingTextDescriptionFields scrolling;
    scrolling.period = 30;
    scrolling.directionMode = 1;
    scrolling.tileWidth = float(banner.width);
    scrolling.tileHeight = float(banner.height);
    scrolling.text = Description(kBannerKey, u"banner", Wide(bannerWords), banner, 960.0f, 360.0f);
    // This widens the description to 1500 after Description set it to the picture's width; the
    // tile size above keeps the banner's own size.
    scrolling.text.stat.width = 1500;
    text_writer::WriteScrollingTextDescription(w, scrolling);

    text_writer::StaticTextFields shadowed = TextItem(u"Shadowed words", Wide(panelWords), panel, float(panel.width), 1380.0f, 690.0f);
    shadowed.shadowOn = 1;
    shadowed.shadow = {0x00000000, 30};
    shadowed.shadowDistance = 6;
    shadowed.shadowAngle = 315; // down and to the right
    // Two pictures, the letters and the panel behind them, both stored as frames below.
    shadowed.object.single.controller.block.pictures = {kPanelTextLink, kPanelLink};
    text_writer::WriteStaticText(w, shadowed);

    text_writer::ScrollingTexFields strip{1, 2, TextItem(u"Ticker", Wide(tickerWords), ticker, 1100.0f, 960.0f, 980.0f)};
    strip.text.object.single.controller.block.pictures = {kTickerLink};
    RepeatingTimeline(strip.text.object.single.controller.base.timing, 1000, 150, 40);
    text_writer::WriteScrollingTex(w, strip);
    WriteDemoAnimations(w, record);
    // The slide's sound list is written empty.
    w.Count(0); // no sounds

    // Every key here repeats a path and id pair written into the objects above. The sky is stored
    // as 3-channel RGB, the others as RGBA.
    record.textureSetRecords[LinkKey{kWordsPath, kWordsId}] = {
        Blob(kWordsPath, EncodePng(kWordsWidth, kWordsHeight, 3, PixelsOf(kWordsWidth, kWordsHeight, VioletHorizonSky)))};
    record.textureSetRecords[LinkKey{kGlowLink.path, kGlowLink.id}] = {Blob(kGlowLink.path, EncodePng(64, 64, 4, GlowPixels(64)))};
    const auto frame = [&record](const StoredLink& link, std::vector<std::uint8_t> png) {
        // Each picture is stored as a single still frame whose second field is 0.
        record.frames[LinkKey{link.path, link.id}] = {StoredFrame{std::move(png), 0.0f}};
    };
    frame(kPanelTextLink, EncodePng(panel.width, panel.height, 4, LetterPixels(panel)));
    frame(kPanelLink, EncodePng(panel.width, panel.height, 4, PanelPixels(panel.width, panel.height)));
    frame(kTickerLink, EncodePng(ticker.width, ticker.height, 4, LetterPixels(ticker)));
    for (const GuidTextureRecord& keyed : {KeyedPicture(kTitleKey, u"title", title), KeyedPicture(kBannerKey, u"banner", banner)})
        record.guidTextures[keyed.key] = keyed;
    // The built-in effect's source text is copied byte for byte into the resource that
    // kTextEffectLink names.
    const auto effect = FindBuiltinEffectSource("text-description");
    record.storedResources[LinkKey{kTextEffectLink.path, kTextEffectLink.id}] = {
        Blob(kTextEffectLink.path, std::vector<std::uint8_t>(effect.begin(), effect.end()))};
    return true;
}
