/*
 * Builds a contact sheet: one image showing every generated picture, with captions, for checking
 * the artwork by eye. paintSheet walks through fixed sections, finds each picture by file name
 * with findPicture, and hands images and frame areas to SheetLayout, which flows them left to
 * right into captioned rows. composeMeter rebuilds a meter the way the window stacks background,
 * clip LED and VU frame. composeContactSheet paints once onto a tall scratch image and then crops
 * it to the height the layout reached.
 */
#include "Pictures.h"

namespace artwork
{
namespace
{
    // Each control paints with a fresh context: full opacity, whatever was drawn before it.
    void drawFrame (juce::Graphics& g, const Picture& picture, int frame, juce::Rectangle<int> destination)
    {
        // The source frame's area is stretched onto the whole destination rectangle.
        auto source = picture.layout.frameArea (frame);
        g.setOpacity (1.0f);
        g.drawImage (picture.image, destination.getX(), destination.getY(), destination.getWidth(), destination.getHeight(), source.getX(), source.getY(), source.getWidth(), source.getHeight());
    }

    // One meter as the window draws it: the panel, the clip LED fitted into (2, 50, w, h) when lit,
    // the VU frame on top.
    juce::Image composeMeter (const PictureSet& pictures, int frame, bool clipping)
    {
        auto bounds = design::meterLeft;
        juce::Image meter (juce::Image::RGB, bounds.getWidth(), bounds.getHeight(), true);
        juce::Graphics g (meter);
        // The panel is drawn at minus the meter's position, so the slice of background under the
        // meter lands at the image's origin.
        g.drawImageAt (findPicture (pictures, strips::background.fileName).image, -bounds.getX(), -bounds.getY());

        if (clipping)
            g.drawImage (findPicture (pictures, strips::clipLed.fileName).image,
                         juce::Rectangle<float> (2.0f, 50.0f, (float) bounds.getWidth(), (float) bounds.getHeight()),
                         juce::RectanglePlacement::centred);

        // The VU frame is painted last, over the LED, stretched across the whole meter image.
        drawFrame (g, findPicture (pictures, strips::vu.fileName), frame, meter.getBounds());
        return meter;
    }

    //==============================================================================
    // Lays pictures out left to right in rows, each with its caption underneath.
    class SheetLayout
    {
    public:
        // Keeps a reference to the context, so the Graphics must outlive the layout.
        SheetLayout (juce::Graphics& context, int sheetWidth) : g (context), width (sheetWidth) {}

        void heading (const juce::String& text)
        {
            // Starting a new row first places the heading below any partly filled row. The
            // 28-pixel text box is followed by 10 pixels of space before the next pictures.
            newRow();
            g.setColour (palette::amber);
            g.setFont (legendFont (20.0f, 0.1f));
            g.drawText (text, margin, y, width - 2 * margin, 28, juce::Justification::bottomLeft);
            y += 38;
        }

        void place (const juce::Image& image, juce::Rectangle<int> source, float scale, const juce::String& caption)
        {
            auto w = juce::roundToInt ((float) source.getWidth() * scale);
            auto h = juce::roundToInt ((float) source.getHeight() * scale);
            auto font = legendFont (11.0f);
            auto captionWidth = juce::roundToInt (font.getStringWidthFloat (caption)) + 2;
            // Half the caption's excess width, rounded up. For example, a 61-pixel caption under a
            // 40-pixel picture gives (61 - 40 + 1) / 2 = 11 pixels on each side. It is 0 when the
            // caption fits.
            auto overhang = juce::jmax (0, (captionWidth - w + 1) / 2); // a caption wider than its picture

            // Wraps when the picture and its overhangs would pass the right margin. The x > margin
            // check means a picture too wide for the sheet is still placed at the start of a row
            // instead of forcing an empty one.
            if (x + w + 2 * overhang > width - margin && x > margin)
                newRow();
            x += overhang;

            // Draws a dark border 2 pixels wide behind the picture.
            g.setColour (juce::Colours::black.withAlpha (0.35f));
            g.fillRect (x - 2, y - 2, w + 4, h + 4);
            g.setOpacity (1.0f);
            g.drawImage (image, x, y, w, h, source.getX(), source.getY(), source.getWidth(), source.getHeight());

            g.setColour (palette::legendDim);
            g.setFont (font);
            // The caption is centred under the picture, 4 pixels below it, using the width
            // measured above.
            g.drawText (caption, x + w / 2 - captionWidth / 2, y + h + 4, captionWidth, 14, juce::Justification::centredTop);

            x += w + overhang + gap;
            // The row height reserves 24 pixels under the tallest picture for its caption.
            rowHeight = juce::jmax (rowHeight, h + 24);
        }

        void newRow()
        {
            // y only advances when the row holds something. Repeated headings or newRow calls
            // therefore add no empty rows.
            if (x > margin)
                y += rowHeight + gap;
            x = margin;
            rowHeight = 0;
        }

        // Includes the current row's height, so it is correct whether or not the last row was
        // closed.
        int bottom() const { return y + rowHeight + margin; }

    private:
        static constexpr int margin = 24;
        static constexpr int gap = 16;
        juce::Graphics& g;
        int width;
        int x = margin;
        int y = margin;
        int rowHeight = 0;
    };

    // A strip's frames worth seeing: the first, some between, the range end and any past it.
    juce::Array<int> sampleFrames (int frames, int lastUsed, int samples)
    {
        // Spreads the samples evenly over frames 0 to lastUsed; samples must be at least 2, since
        // the step divides by samples - 1. For example, lastUsed 26 with 10 samples picks 0, 3, 6,
        // 9, 12, 14, 17, 20, 23, 26. Repeats from rounding are dropped.
        juce::Array<int> chosen;
        for (int i = 0; i < samples; ++i)
            chosen.addIfNotAlreadyThere (juce::roundToInt ((float) lastUsed * (float) i / (float) (samples - 1)));
        // Every frame after lastUsed is added, so frames beyond the knob's reach can all be
        // checked.
        for (int f = lastUsed + 1; f < frames; ++f)
            chosen.add (f);
        return chosen;
    }

    void placeFrames (SheetLayout& sheet, const Picture& picture, const juce::Array<int>& frames, float scale)
    {
        for (auto frame : frames)
            sheet.place (picture.image, picture.layout.frameArea (frame), scale, frame == frames.getFirst() ? picture.fileName + " " + juce::String (frame) : juce::String (frame));
    }

    void paintSheet (juce::Graphics& g, const PictureSet& pictures, SheetLayout& sheet)
    {
        g.fillAll (juce::Colour (34, 32, 28));
        auto whole = [] (const Picture& p)
        { return p.image.getBounds(); };

        sheet.heading ("Background and type screens");
        const auto& background = findPicture (pictures, strips::background.fileName);
        sheet.place (background.image, whole (background), 0.3f, background.fileName);
        for (int t = 0; t < numTypes; ++t)
        {
            const auto& screen = findPicture (pictures, typeFileName ((char) ('A' + t), "_scrn.png"));
            sheet.place (screen.image, whole (screen), 0.5f, screen.fileName);
        }

        sheet.heading ("Buttons: off or released on top, on or pressed below");
        for (int t = 0; t < numTypes; ++t)
        {
            const auto& button = findPicture (pictures, typeFileName ((char) ('A' + t), "_button.png"));
            sheet.place (button.image, whole (button), 1.0f, button.fileName);
        }
        for (auto* name : { strips::autoGainButton.fileName, strips::smallButton.fileName, strips::powerSwitch.fileName, strips::saveButton.fileName, strips::deleteButton.fileName, strips::previousButton.fileName, strips::nextButton.fileName })
        {
            const auto& button = findPicture (pictures, name);
            sheet.place (button.image, whole (button), 1.0f, button.fileName);
        }

        struct StripRow
        {
            const KnobLook& look;
            float scale;
            int samples;
        };
        // Each row pairs a knob look with a display scale and a sample count; a centre-out look
        // uses its own frame list instead.
        for (const auto& row : { StripRow { looks::large, 0.6f, 10 }, StripRow { looks::equaliser, 0.6f, 11 }, StripRow { looks::small, 0.8f, 10 }, StripRow { looks::trim, 1.0f, 9 }, StripRow { looks::ring, 1.0f, 9 }, StripRow { looks::ringReverse, 1.0f, 9 }, StripRow { looks::fader, 0.5f, 5 } })
        {
            const auto& picture = findPicture (pictures, row.look.strip.fileName);
            sheet.heading (picture.fileName + juce::String::formatted (": %d frames, the knob reaches frame %d", row.look.strip.frames, row.look.multiplier));
            if (row.look.centreOut)
            {
                // Centre-out: the centre, then outwards to the start, then outwards to the end.
                auto half = row.look.multiplier / 2;
                // For example, a multiplier of 100 gives half 50 and frames 0, 1, 12, 25, 50, 51,
                // 75, 100, and the strip's last frame.
                placeFrames (sheet, picture, { 0, 1, half / 4, half / 2, half, half + 1, half + half / 2, row.look.multiplier, row.look.strip.frames - 1 }, row.scale);
            }
            else
            {
                placeFrames (sheet, picture, sampleFrames (row.look.strip.frames, row.look.multiplier, row.samples), row.scale);
            }
        }

        sheet.heading ("Needle (60 frames), VU (27 frames, lowest level on top) and clip LED");
        const auto& needle = findPicture (pictures, strips::needle.fileName);
        placeFrames (sheet, needle, { 0, 15, 30, 45, 59 }, 1.0f);
        // Starts the VU frames on their own row, under the needle.
        sheet.newRow();
        const auto& vu = findPicture (pictures, strips::vu.fileName);
        placeFrames (sheet, vu, sampleFrames (strips::vu.frames, strips::vu.frames - 1, 10), 1.0f);
        const auto& led = findPicture (pictures, strips::clipLed.fileName);
        // The LED is magnified 16 times to make its pixels readable.
        sheet.place (led.image, whole (led), 16.0f, led.fileName);

        sheet.heading ("A meter as the window draws it: silent, half way, clipping");
        // Frames 0, 13 and 26 are the first, middle and last of the VU strip's 27 frames, and only
        // the last is shown with the LED lit.
        for (auto [frame, clipping] : { std::pair { 0, false }, std::pair { 13, false }, std::pair { 26, true } })
        {
            auto meter = composeMeter (pictures, frame, clipping);
            sheet.place (meter, meter.getBounds(), 1.0f, "VU " + juce::String (frame) + (clipping ? ", LED lit" : ""));
        }
        sheet.newRow();
    }
} // namespace

//==============================================================================
const Picture& findPicture (const PictureSet& pictures, const juce::String& fileName)
{
    // A linear search by exact file name that returns the first match.
    for (const auto& picture : pictures)
        if (picture.fileName == fileName)
            return picture;

    // A missing name asserts in debug builds and returns one shared default Picture, so callers
    // always get a reference.
    jassertfalse;
    static const Picture none {};
    return none;
}

juce::Image composeContactSheet (const PictureSet& pictures)
{
    constexpr int width = 1400;

    // Lay out once to learn the height, then paint for real.
    juce::Image scratch (juce::Image::RGB, width, 4000, true);
    int height = 0;
    {
        // The context closes at the end of this block, before the image is cropped.
        juce::Graphics g (scratch);
        SheetLayout sheet (g, width);
        paintSheet (g, pictures, sheet);
        height = sheet.bottom();
    }
    // Crops to the height the layout reached, and the copy gives the result its own pixels apart
    // from the scratch image.
    return scratch.getClippedImage ({ 0, 0, width, height }).createCopy();
}
} // namespace artwork
