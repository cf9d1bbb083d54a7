/*
 * Checks the compiled-in artwork and font against the sizes the window expects. One table gives
 * each picture's name, byte data, frame size and frame count. A parameterised test decodes every
 * entry and checks that it stacks into exactly that many frames. Further tests check that every
 * PNG resource appears in the table and that two-frame pictures really differ between frames. They
 * also probe pixels where the layout needs transparency or opacity, and confirm that the embedded
 * font loads and draws text.
 */
#include <BinaryData.h>
#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <iterator>

namespace
{
// A compiled-in picture as the window uses it: frames of one size stacked from the top.
struct ImageResource
{
    const char* name;
    const char* data;
    int size;
    int frameWidth;
    int frameHeight;
    int frames;
};

// Makes gtest print a parameter by its resource name in failure messages, not as raw bytes.
void PrintTo (const ImageResource& resource, std::ostream* out) { *out << resource.name; }

// The identifier is turned into a string for the name, and Size is pasted onto it for the byte
// count. The name must therefore equal the BinaryData symbol that EveryCompiledInPictureIsListed
// compares against.
#define KORVALUNE_IMAGE(identifier, width, height, frames) \
    ImageResource { #identifier, BinaryData::identifier, BinaryData::identifier##Size, width, height, frames }

// For example, GRedx_png at 231 by 50 with 60 frames must decode to an image 231 wide and 3000
// tall.
const ImageResource imageResources[] = {
    KORVALUNE_IMAGE (Korvalune_BG_png, 926, 1200, 1),
    KORVALUNE_IMAGE (GRedx_png, 231, 50, 60),
    KORVALUNE_IMAGE (VU_png, 73, 248, 27),
    KORVALUNE_IMAGE (clip_led_png, 4, 2, 1),
    KORVALUNE_IMAGE (Save_60x60_png, 60, 60, 2),
    KORVALUNE_IMAGE (Delete_60x60_png, 60, 60, 2),
    KORVALUNE_IMAGE (LeftPreset_60x60_png, 60, 60, 2),
    KORVALUNE_IMAGE (RightPreset_60x60_png, 60, 60, 2),
    KORVALUNE_IMAGE (AG_Button_png, 101, 105, 2),
    KORVALUNE_IMAGE (small_Button_png, 101, 105, 2),
    KORVALUNE_IMAGE (main_power_switch_133x63_png, 133, 63, 2),
    KORVALUNE_IMAGE (A_scrn_png, 432, 224, 1),
    KORVALUNE_IMAGE (B_scrn_png, 432, 224, 1),
    KORVALUNE_IMAGE (C_scrn_png, 432, 224, 1),
    KORVALUNE_IMAGE (D_scrn_png, 432, 224, 1),
    KORVALUNE_IMAGE (E_scrn_png, 432, 224, 1),
    KORVALUNE_IMAGE (F_scrn_png, 432, 224, 1),
    KORVALUNE_IMAGE (G_scrn_png, 432, 224, 1),
    KORVALUNE_IMAGE (H_scrn_png, 432, 224, 1),
    KORVALUNE_IMAGE (A_button_png, 129, 106, 2),
    KORVALUNE_IMAGE (B_button_png, 129, 106, 2),
    KORVALUNE_IMAGE (C_button_png, 129, 106, 2),
    KORVALUNE_IMAGE (D_button_png, 129, 106, 2),
    KORVALUNE_IMAGE (E_button_png, 129, 106, 2),
    KORVALUNE_IMAGE (F_button_png, 129, 106, 2),
    KORVALUNE_IMAGE (G_button_png, 129, 106, 2),
    KORVALUNE_IMAGE (H_button_png, 129, 106, 2),
    KORVALUNE_IMAGE (knob_bidirectional_png, 64, 64, 130),
    KORVALUNE_IMAGE (knob_reverse_png, 64, 64, 60),
    KORVALUNE_IMAGE (knob_png, 64, 64, 60),
    KORVALUNE_IMAGE (SL_ider_png, 465, 102, 59),
    KORVALUNE_IMAGE (B_Knob_png, 99, 84, 59),
    KORVALUNE_IMAGE (YKnob_png, 129, 135, 59),
    KORVALUNE_IMAGE (SKnob_png, 130, 130, 60),
};

#undef KORVALUNE_IMAGE

juce::Image decode (const ImageResource& resource)
{
    return juce::ImageCache::getFromMemory (resource.data, resource.size);
}

const ImageResource& findResource (const char* name)
{
    // Only names present in the table may be passed, because the search result is dereferenced
    // without checking for a match.
    auto found = std::find_if (std::begin (imageResources), std::end (imageResources), [name] (const ImageResource& r)
                               { return juce::String (r.name) == name; });
    return *found;
}

// Mean difference per channel between two frames, 0 to 255.
double meanDifference (const juce::Image& image, juce::Rectangle<int> a, juce::Rectangle<int> b)
{
    // Both rectangles are walked with a's size, so b must be at least as large as a and lie inside
    // the image.
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    double sum = 0.0;
    for (int y = 0; y < a.getHeight(); ++y)
    {
        for (int x = 0; x < a.getWidth(); ++x)
        {
            auto p = pixels.getPixelColour (a.getX() + x, a.getY() + y);
            auto q = pixels.getPixelColour (b.getX() + x, b.getY() + y);
            sum += std::abs (p.getRed() - q.getRed()) + std::abs (p.getGreen() - q.getGreen())
                   + std::abs (p.getBlue() - q.getBlue()) + std::abs (p.getAlpha() - q.getAlpha());
        }
    }
    // The sum is divided by four channels times the pixel count. A 60 by 60 frame that differs by
    // 10 in one channel of every pixel gives 36000 / 14400 = 2.5, which is just above the button
    // test's threshold of 2.0.
    return sum / (4.0 * a.getWidth() * a.getHeight());
}

//==============================================================================
class ImageResourceTest : public ::testing::TestWithParam<ImageResource>
{
};

TEST_P (ImageResourceTest, DecodesToWholeFramesOfItsSize)
{
    const auto& resource = GetParam();
    auto image = decode (resource);

    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), resource.frameWidth);
    // The remainder check reports a height that is not a whole number of frames, which the
    // division below would hide.
    EXPECT_EQ (image.getHeight() % resource.frameHeight, 0);
    EXPECT_EQ (image.getHeight() / resource.frameHeight, resource.frames);
}

// Each test is named after its resource identifier, which is already a valid C++ identifier.
INSTANTIATE_TEST_SUITE_P (Artwork, ImageResourceTest, ::testing::ValuesIn (imageResources), [] (const ::testing::TestParamInfo<ImageResource>& param)
                          { return std::string (param.param.name); });

//==============================================================================
TEST (Artwork, EveryCompiledInPictureIsListed)
{
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        juce::String file (BinaryData::originalFilenames[i]);
        // Non-picture resources, such as the font, are skipped.
        if (! file.endsWithIgnoreCase (".png"))
            continue;

        // The comparison uses the resource's identifier in namedResourceList, not its original
        // file name.
        auto listed = std::any_of (std::begin (imageResources), std::end (imageResources), [i] (const ImageResource& r)
                                   { return juce::String (r.name) == BinaryData::namedResourceList[i]; });
        EXPECT_TRUE (listed) << file;
    }
}

TEST (Artwork, ButtonPicturesShowTwoDifferentLooks)
{
    for (const auto& resource : imageResources)
    {
        if (resource.frames != 2)
            continue;

        auto image = decode (resource);
        ASSERT_TRUE (image.isValid()) << resource.name;
        juce::Rectangle<int> off (0, 0, resource.frameWidth, resource.frameHeight);
        // The second frame sits directly below the first, one frameHeight down.
        EXPECT_GT (meanDifference (image, off, off.translated (0, resource.frameHeight)), 2.0) << resource.name;
    }
}

TEST (Artwork, BackgroundIsOpaqueRgb)
{
    auto image = decode (findResource ("Korvalune_BG_png"));
    ASSERT_TRUE (image.isValid());
    // The RGB format means the decoded background has no alpha channel, so it cannot let anything
    // behind it show through.
    EXPECT_EQ (image.getFormat(), juce::Image::RGB);
}

TEST (Artwork, TypeScreensLetTheNeedleShowThrough)
{
    // The needle strip lies under the screens at (184, 408, 231, 50); screens start at (164, 255).
    const juce::Point<int> needleCentre { 184 + 231 / 2 - 164, 408 + 50 / 2 - 255 };

    for (auto* name : { "A_scrn_png", "B_scrn_png", "C_scrn_png", "D_scrn_png", "E_scrn_png", "F_scrn_png", "G_scrn_png", "H_scrn_png" })
    {
        auto image = decode (findResource (name));
        ASSERT_TRUE (image.isValid()) << name;
        EXPECT_EQ (image.getPixelAt (needleCentre.x, needleCentre.y).getAlpha(), 0) << name;
        // A pixel near the top middle must be fully opaque, so the screen itself is drawn there.
        EXPECT_EQ (image.getPixelAt (image.getWidth() / 2, 20).getAlpha(), 255) << name;
    }
}

TEST (Artwork, ClipLedShowsThroughEveryVuFrame)
{
    // The LED picture is fitted into (2, 50, 73, 248) of the meter: a band of rows 156 to 192.
    const auto& vu = findResource ("VU_png");
    auto image = decode (vu);
    ASSERT_TRUE (image.isValid());

    for (int frame = 0; frame < vu.frames; ++frame)
    {
        auto seen = false;
        // One fully transparent pixel inside the LED band is enough for a frame to pass. The flag
        // stops both loops once it is found.
        for (int y = 157; y < 192 && ! seen; ++y)
            for (int x = 2; x < vu.frameWidth && ! seen; ++x)
                seen = image.getPixelAt (x, frame * vu.frameHeight + y).getAlpha() == 0;
        EXPECT_TRUE (seen) << "frame " << frame;
    }
}

TEST (Artwork, FontLoadsAndSetsText)
{
    auto typeface = juce::Typeface::createSystemTypefaceFor (BinaryData::VogieSemiBoldExpanded_ttf,
                                                             (size_t) BinaryData::VogieSemiBoldExpanded_ttfSize);
    // A null typeface means the font bytes could not be turned into a typeface.
    ASSERT_NE (typeface, nullptr);
    EXPECT_TRUE (typeface->getName().isNotEmpty());

    juce::Font font (typeface);
    for (auto height : { 14.0f, 36.0f })
    {
        font.setHeight (height);
        // At each height, "Default" must be wider than one line is tall, which shows the glyphs
        // have real advances.
        EXPECT_GT (font.getStringWidthFloat ("Default"), height) << height;
    }

    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, "Default", 0.0f, 0.0f);
    juce::Path outline;
    glyphs.createPath (outline);
    // A non-empty outline shows the glyphs carry drawable shapes, not just metrics.
    EXPECT_FALSE (outline.isEmpty());
}
} // namespace
