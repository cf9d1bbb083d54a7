/*
 * Hosts the built module's editor view through the plain VST3 interfaces, with nothing else in
 * between. Parts makes a connected module, a host frame and a desktop window, asks the controller
 * for its editor view, gives the view the frame and attaches it into the window's native handle.
 * The frame also serves as the Linux run loop: it hands the plug-in's file descriptors to JUCE's
 * event loop and runs its timers as JUCE timers. BareViewHost reports whether the view is
 * attached, passes sizes on with onSize and reads the window back from the desktop. On teardown
 * the view is detached and released in the Parts destructor, before the window, frame and module
 * it depends on are destroyed.
 */
#include "BareViewHost.h"

#include "ConnectedModule.h"
#include "DesktopCapture.h"

#include <pluginterfaces/gui/iplugview.h>

#include <map>
#include <vector>

namespace
{
using namespace Steinberg;

//==============================================================================
// The host's side of the view: its frame, which also lends the view the host's run loop (the
// plug-in's file descriptors and timers served by this process's message loop, as a Linux host
// must). Lives as long as the host; its reference counts are not used.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wnon-virtual-dtor")

class Frame final : public IPlugFrame,
                    public Linux::IRunLoop
{
public:
    // The descriptor callbacks capture this, so any still registered are dropped here.
    ~Frame()
    {
        for (const auto& entry : handlers)
            juce::LinuxEventLoop::unregisterFdCallback (entry.first);
    }

    tresult PLUGIN_API resizeView (IPlugView*, ViewRect*) override { return kResultTrue; }

    tresult PLUGIN_API registerEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor fd) override
    {
        if (handler == nullptr)
            return kInvalidArgument;

        // A new descriptor gets an empty list, and only its first handler registers with the event
        // loop; one callback then serves every handler of that descriptor.
        auto& forDescriptor = handlers[fd];

        if (forDescriptor.empty())
            juce::LinuxEventLoop::registerFdCallback (fd, [this] (int descriptor)
                                                      {
                                                          // The list is looked up when the callback runs, so
                                                          // handlers added after registration are called too.
                                                          for (auto* h : handlers[descriptor])
                                                              h->onFDIsSet (descriptor); });

        forDescriptor.push_back (handler);
        return kResultTrue;
    }

    tresult PLUGIN_API unregisterEventHandler (Linux::IEventHandler* handler) override
    {
        // One handler may sit on several descriptors, so every entry is scanned; erase returns the
        // next entry.
        for (auto entry = handlers.begin(); entry != handlers.end();)
        {
            auto& forDescriptor = entry->second;
            forDescriptor.erase (std::remove (forDescriptor.begin(), forDescriptor.end(), handler), forDescriptor.end());

            if (forDescriptor.empty())
            {
                juce::LinuxEventLoop::unregisterFdCallback (entry->first);
                entry = handlers.erase (entry);
            }
            else
            {
                ++entry;
            }
        }

        return kResultTrue;
    }

    tresult PLUGIN_API registerTimer (Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds) override
    {
        // A zero interval is rejected.
        if (handler == nullptr || milliseconds == 0)
            return kInvalidArgument;

        // Each registration gets its own JUCE timer.
        timers.push_back (std::make_unique<TimerCaller> (handler, (int) milliseconds));
        return kResultTrue;
    }

    tresult PLUGIN_API unregisterTimer (Linux::ITimerHandler* handler) override
    {
        // Every caller for the handler is removed, and its destructor stops the timer.
        timers.erase (std::remove_if (timers.begin(), timers.end(), [handler] (const auto& t)
                                      { return t->handler == handler; }),
                      timers.end());
        return kResultTrue;
    }

    tresult PLUGIN_API queryInterface (const TUID iid, void** object) override
    {
        // Frame reaches FUnknown through both bases, so FUnknown is answered with the IPlugFrame
        // base.
        if (FUnknownPrivate::iidEqual (iid, IPlugFrame::iid) || FUnknownPrivate::iidEqual (iid, FUnknown::iid))
        {
            *object = static_cast<IPlugFrame*> (this);
            return kResultOk;
        }

        if (FUnknownPrivate::iidEqual (iid, Linux::IRunLoop::iid))
        {
            *object = static_cast<Linux::IRunLoop*> (this);
            return kResultOk;
        }

        *object = nullptr;
        return kNoInterface;
    }

    // The counts are constant because Parts owns the frame, so a release from the plug-in never
    // deletes it.
    uint32 PLUGIN_API addRef() override { return 1000; }
    uint32 PLUGIN_API release() override { return 1000; }

private:
    struct TimerCaller final : juce::Timer
    {
        TimerCaller (Linux::ITimerHandler* handlerToCall, int milliseconds) : handler (handlerToCall) { startTimer (milliseconds); }
        ~TimerCaller() override { stopTimer(); }
        void timerCallback() override { handler->onTimer(); }
        Linux::ITimerHandler* handler;
    };

    std::map<int, std::vector<Linux::IEventHandler*>> handlers;
    std::vector<std::unique_ptr<TimerCaller>> timers;
};

JUCE_END_IGNORE_WARNINGS_GCC_LIKE

// The host's window the view is attached into: large enough for the design at full size.
struct HostWindow final : juce::Component
{
    HostWindow()
    {
        setBounds (0, 0, 1000, 1300);
        setOpaque (true);
        addToDesktop (0);
        setVisible (true);
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }
};
} // namespace

//==============================================================================
struct BareViewHost::Parts
{
    Parts()
    {
        // Without a connected module the view stays null and the destructor does nothing.
        if (! module.parts.connected)
            return;

        view = module.parts.controller->createView (Vst::ViewType::kEditor);

        // A view whose setFrame fails is kept, unattached, so the destructor still releases it.
        if (view == nullptr || view->setFrame (&frame) != kResultOk)
            return;

        const auto parent = (void*) window.getWindowHandle();
        // Attached only when the window has a native handle and the view accepts an X11 embed
        // window ID.
        attached = parent != nullptr && view->attached (parent, kPlatformTypeX11EmbedWindowID) == kResultOk;
    }

    ~Parts()
    {
        if (view == nullptr)
            return;

        // removed is called only for an attached view; the frame is cleared before the release.
        if (attached)
            view->removed();

        view->setFrame (nullptr);
        view->release();
    }

    ConnectedModule module;
    Frame frame;
    HostWindow window;
    IPlugView* view = nullptr;
    bool attached = false;
};

//==============================================================================
BareViewHost::BareViewHost() : parts (std::make_unique<Parts>()) {}

BareViewHost::~BareViewHost() = default;

bool BareViewHost::isOpen() const noexcept
{
    return parts->attached;
}

bool BareViewHost::setViewSize (int width, int height)
{
    if (! isOpen())
        return false;

    ViewRect size (0, 0, width, height);
    // Only kResultTrue counts as accepted.
    return parts->view->onSize (&size) == kResultTrue;
}

juce::Image BareViewHost::capture (int width, int height)
{
    const auto shown = DesktopCapture::captureWindow (parts->window);

    // The asked area must fit inside the captured window.
    if (! shown.isValid() || width > shown.getWidth() || height > shown.getHeight())
        return {};

    // createCopy gives the caller pixels of its own rather than a view into the captured image.
    return shown.getClippedImage ({ width, height }).createCopy();
}
