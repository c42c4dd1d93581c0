// hostcheck: a minimal VST3 host for tests and for a first look at the built
// plug-in. It loads a bundle through the framework's VST3 hosting, prints its
// description, then runs a small command script against the instance: transport
// (tempo, play, stop, seek, host loop), block processing with every MIDI event
// printed, state save and restore, and the plug-in's editor in a window of its
// own on the X display, read back as pixels and clicked through the server.
//
// Usage: hostcheck <bundle.vst3> [command...]
//   describe               print the plug-in's description (also the default)
//   classinfo              open the module's VST3 factory directly and print its
//                          exported entry points and the class info of every class
//   rate <hz> <block>      prepare again with a sample rate and block size
//                          (default 48000 512); "rate 0 0" prepares with both 0,
//                          as a host's stress test does, and runs no blocks
//   release                release the plug-in's resources (releaseResources);
//                          "rate" prepares it again
//   tempo <bpm>            host tempo
//   sig <num> <den>        host time signature
//   play | stop            host transport
//   seek <beats>           move the host position (while playing: a jump)
//   loop <start> <end>     host loop in beats; "noloop" ends it
//   run <blocks>           process blocks and print their MIDI output
//   bars <bars>            run as many blocks as the bars take at the current
//                          tempo and time signature
//   processing on|off      a second thread calls processBlock at the pace of
//                          the blocks, as a host's audio thread does, until
//                          "processing off", which prints
//                          "processing <blocks> <MIDI events>"; the transport,
//                          run and bars wait for "processing off"
//   save <file>            write the plug-in's state chunk to a file: the bytes
//                          the component's IComponent::getState gives the host
//   load <file>            hand a file's bytes to the component's
//                          IComponent::setState (and the edit controller's
//                          setComponentState), as a host restores a project
//   editor-open            create the plug-in's editor, put it in a bare window
//                          at the top left of the screen, show it and run the
//                          message loop until it is painted; prints
//                          "editor-open <w> <h> painted <ms>"
//   editor-size <w> <h>    resize the editor from the host's side, as a host
//                          does when its window is dragged, and wait for the
//                          paint; prints the size the plug-in accepted
//   pump <ms>              run the message loop
//   screenshot <file.png>  the window's pixels as the X server shows them,
//                          written as PNG; prints "screenshot <file> <w> <h>
//                          <number of colours>"
//   pixel <x> <y>          prints "pixel <x> <y> <RRGGBB>" as the server shows it
//   click <x> <y>          a left-button press and release at window coordinates
//                          through the XTest extension, so the events reach the
//                          plug-in's own window as a user's click does
//   editor-close           delete the editor and its window
// Every MIDI event prints as: "midi <block> <offset> <absolute sample> <hex bytes>".
// Every transport command prints as: "transport <block> <command> <beats>...", the
// block being the next one to run, so the output shows what came out when.
// The editor commands need an X display ($DISPLAY) with the XTest extension.

#include <juce_audio_processors/juce_audio_processors.h>

// The VST3 SDK headers the framework bundles; their warnings are not ours.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE("-Wshadow", "-Wnon-virtual-dtor")
#include <pluginterfaces/base/funknown.h>
#include <pluginterfaces/base/ipluginbase.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include "XDisplay.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <memory>
#include <semaphore>
#include <thread>
#include <vector>

namespace juce {
// One message from the system queue, dispatched (false when none was
// waiting). The shared module build has modal loops off, which leaves out
// MessageManager::runDispatchLoopUntil; this is the step that loop runs.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

namespace {

class ScriptedPlayHead : public juce::AudioPlayHead {
public:
    double bpm = 120.0;
    double ppq = 0.0;
    bool playing = false;
    bool looping = false;
    double loopStart = 0.0;
    double loopEnd = 0.0;
    int sigNum = 4;
    int sigDen = 4;
    int64_t samplePos = 0;

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm(bpm);
        info.setPpqPosition(ppq);
        info.setIsPlaying(playing);
        info.setIsLooping(looping);
        info.setLoopPoints(LoopPoints{loopStart, loopEnd});
        info.setTimeSignature(TimeSignature{sigNum, sigDen});
        info.setTimeInSamples(samplePos);
        info.setTimeInSeconds(bpm > 0 ? ppq * 60.0 / bpm : 0.0);
        return info;
    }

    void advance(int samples, double sampleRate)
    {
        if (!playing)
            return;
        samplePos += samples;
        ppq += samples / sampleRate * bpm / 60.0;
        if (looping && loopEnd > loopStart && ppq >= loopEnd)
            ppq = loopStart + std::fmod(ppq - loopStart, loopEnd - loopStart);
    }
};

juce::String hexBytes(const juce::MidiMessage& m)
{
    juce::String s;
    const auto* data = m.getRawData();
    for (int i = 0; i < m.getRawDataSize(); ++i) {
        if (i > 0)
            s << " ";
        s << juce::String::toHexString(data[i]).paddedLeft('0', 2).toUpperCase();
    }
    return s;
}

void describe(const juce::PluginDescription& d, juce::AudioPluginInstance& p)
{
    std::cout << "name: " << d.name << "\n"
              << "vendor: " << d.manufacturerName << "\n"
              << "version: " << d.version << "\n"
              << "category: " << d.category << "\n"
              << "format: " << d.pluginFormatName << "\n"
              << "instrument: " << (d.isInstrument ? "yes" : "no") << "\n"
              << "midi-in: " << (p.acceptsMidi() ? "yes" : "no") << "\n"
              << "midi-out: " << (p.producesMidi() ? "yes" : "no") << "\n"
              << "inputs: " << p.getTotalNumInputChannels() << "\n"
              << "outputs: " << p.getTotalNumOutputChannels() << "\n";
    for (int i = 0; i < p.getBusCount(false); ++i)
        if (auto* bus = p.getBus(false, i))
            std::cout << "output-bus: " << bus->getName() << " ("
                      << bus->getCurrentLayout().getDescription() << ")\n";
    std::cout << "programs: " << p.getNumPrograms() << "\n"
              << "tail: " << p.getTailLengthSeconds() << "\n";
}

int fail(const juce::String& msg)
{
    std::cerr << "hostcheck: " << msg << std::endl;
    return 1;
}

// The framework's VST3 hosting wraps the component's and the controller's
// state into one block, each under its own element as base64. The component's
// part is the plug-in's state chunk as a host stores it.
constexpr const char* kHostedState = "VST3PluginState";
constexpr const char* kComponentState = "IComponent";

bool saveComponentState(juce::AudioPluginInstance& instance, juce::MemoryBlock& chunk)
{
    juce::MemoryBlock wrapped;
    instance.getStateInformation(wrapped);
    const auto xml = juce::AudioProcessor::getXmlFromBinary(wrapped.getData(), int(wrapped.getSize()));
    const auto* component = xml != nullptr ? xml->getChildByName(kComponentState) : nullptr;
    return component != nullptr && chunk.fromBase64Encoding(component->getAllSubText());
}

void loadComponentState(juce::AudioPluginInstance& instance, const juce::MemoryBlock& chunk)
{
    juce::XmlElement xml(kHostedState);
    xml.createNewChildElement(kComponentState)->addTextElement(chunk.toBase64Encoding());
    juce::MemoryBlock wrapped;
    juce::AudioProcessor::copyXmlToBinary(xml, wrapped);
    instance.setStateInformation(wrapped.getData(), int(wrapped.getSize()));
}

// The module binary inside a bundle (Contents/<arch>-linux/<name>.so), or the
// path itself when it names the binary.
juce::File moduleBinary(const juce::File& bundle)
{
    if (bundle.existsAsFile())
        return bundle;
    const auto archDirs = bundle.getChildFile("Contents").findChildFiles(juce::File::findDirectories, false, "*-linux");
    for (const auto& dir : archDirs)
        for (const auto& so : dir.findChildFiles(juce::File::findFiles, false, "*.so"))
            return so;
    return {};
}

juce::String wide(const Steinberg::char16* text)
{
    return juce::String(juce::CharPointer_UTF16(reinterpret_cast<const juce::CharPointer_UTF16::CharType*>(text)));
}

// The class ID as the four 32-bit words it was declared with. The byte layout
// differs between platforms (COM order on Windows), the words do not.
juce::String classIdWords(const Steinberg::TUID cid)
{
    const auto fuid = Steinberg::FUID::fromTUID(cid);
    juce::String s;
    for (const auto word : {fuid.getLong1(), fuid.getLong2(), fuid.getLong3(), fuid.getLong4()})
        s << (s.isEmpty() ? "" : " ") << juce::String::toHexString(int(word)).paddedLeft('0', 8).toUpperCase();
    return s;
}

// Reads the module the way a VST3 host does: entry point, factory, then the
// narrow (PClassInfo2) and wide (PClassInfoW) class info of each class.
int classInfo(const juce::File& bundle)
{
    using namespace Steinberg;
    using ModuleEntryFn = bool (*)(void*);
    using ModuleExitFn = bool (*)();
    using GetFactoryFn = IPluginFactory*(PLUGIN_API*)();

    const auto binary = moduleBinary(bundle);
    juce::DynamicLibrary module;
    if (binary == juce::File() || !module.open(binary.getFullPathName()))
        return fail("cannot open the module binary of " + bundle.getFullPathName());

    for (const char* name : {"GetPluginFactory", "ModuleEntry", "ModuleExit", "InitDll", "ExitDll"})
        std::cout << "export " << name << ": " << (module.getFunction(name) != nullptr ? "yes" : "no") << "\n";

    auto moduleEntry = reinterpret_cast<ModuleEntryFn>(module.getFunction("ModuleEntry"));
    auto moduleExit = reinterpret_cast<ModuleExitFn>(module.getFunction("ModuleExit"));
    auto getFactory = reinterpret_cast<GetFactoryFn>(module.getFunction("GetPluginFactory"));
    if (moduleEntry == nullptr || moduleExit == nullptr || getFactory == nullptr)
        return fail("the module lacks a VST3 entry point");
    if (!moduleEntry(module.getNativeHandle()))
        return fail("ModuleEntry failed");

    int status = 0;
    if (IPluginFactory* factory = getFactory()) {
        PFactoryInfo factoryInfo{};
        if (factory->getFactoryInfo(&factoryInfo) == kResultOk)
            std::cout << "factory vendor: " << factoryInfo.vendor << "\n";

        IPluginFactory2* factory2 = nullptr;
        IPluginFactory3* factory3 = nullptr;
        factory->queryInterface(IPluginFactory2::iid, reinterpret_cast<void**>(&factory2));
        factory->queryInterface(IPluginFactory3::iid, reinterpret_cast<void**>(&factory3));

        const int32 count = factory->countClasses();
        std::cout << "classes: " << count << "\n";
        for (int32 i = 0; i < count; ++i) {
            const juce::String tag = "class " + juce::String(i) + " ";
            PClassInfo2 info{};
            if (factory2 == nullptr || factory2->getClassInfo2(i, &info) != kResultOk) {
                status = fail("no class info for class " + juce::String(i));
                continue;
            }
            std::cout << tag << "cid: " << classIdWords(info.cid) << "\n"
                      << tag << "cardinality: " << info.cardinality << "\n"
                      << tag << "category: " << info.category << "\n"
                      << tag << "name: " << info.name << "\n"
                      << tag << "flags: " << info.classFlags << "\n"
                      << tag << "subcategories: " << info.subCategories << "\n"
                      << tag << "vendor: " << info.vendor << "\n"
                      << tag << "version: " << info.version << "\n"
                      << tag << "sdk: " << info.sdkVersion << "\n";

            PClassInfoW infoW{};
            if (factory3 == nullptr || factory3->getClassInfoUnicode(i, &infoW) != kResultOk) {
                status = fail("no wide class info for class " + juce::String(i));
                continue;
            }
            std::cout << tag << "wide cid: " << classIdWords(infoW.cid) << "\n"
                      << tag << "wide cardinality: " << infoW.cardinality << "\n"
                      << tag << "wide category: " << infoW.category << "\n"
                      << tag << "wide name: " << wide(infoW.name) << "\n"
                      << tag << "wide flags: " << infoW.classFlags << "\n"
                      << tag << "wide subcategories: " << infoW.subCategories << "\n"
                      << tag << "wide vendor: " << wide(infoW.vendor) << "\n"
                      << tag << "wide version: " << wide(infoW.version) << "\n"
                      << tag << "wide sdk: " << wide(infoW.sdkVersion) << "\n";
        }
        if (factory3 != nullptr)
            factory3->release();
        if (factory2 != nullptr)
            factory2->release();
        factory->release();
    } else {
        status = fail("GetPluginFactory returned no factory");
    }
    moduleExit();
    return status;
}

// The window a host opens for a plug-in's editor: a bare top-level window
// (no title bar, so window coordinates are the editor's) at the top left of
// the screen, sized to the editor and following it when the plug-in resizes
// itself.
class EditorWindow final : public juce::Component, private juce::ComponentListener {
public:
    explicit EditorWindow(std::unique_ptr<juce::AudioProcessorEditor> content) : editor(std::move(content))
    {
        setOpaque(true);
        addAndMakeVisible(*editor);
        editor->addComponentListener(this);
        setBounds(0, 0, editor->getWidth(), editor->getHeight());
        addToDesktop(0);
        setVisible(true);
    }

    ~EditorWindow() override
    {
        editor->removeComponentListener(this);
        removeFromDesktop();
        editor.reset();
    }

    juce::AudioProcessorEditor& content() { return *editor; }

    unsigned long windowId() const
    {
        auto* peer = getPeer();
        return peer != nullptr ? static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(peer->getNativeHandle())) : 0;
    }

    void paint(juce::Graphics& g) override { g.fillAll(juce::Colours::black); }

private:
    void componentMovedOrResized(juce::Component& c, bool, bool wasResized) override
    {
        if (wasResized)
            setSize(c.getWidth(), c.getHeight());
    }

    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

double nowMs()
{
    return juce::Time::getMillisecondCounterHiRes();
}

void pumpMessages(int milliseconds)
{
    const auto end = juce::Time::currentTimeMillis() + juce::jmax(1, milliseconds);
    do
    {
        if (!juce::dispatchNextMessageOnSystemQueue(true))
            juce::Thread::sleep(1);
    } while (juce::Time::currentTimeMillis() < end);
}

// Runs the message loop until nothing is waiting: no message and no event
// on any connection the loop watches, the plug-in's own connection to the X
// server included.
void pumpUntilIdle()
{
    while (juce::dispatchNextMessageOnSystemQueue(true)) {
    }
}

bool oneColour(const hostcheck::WindowPixels& pixels)
{
    return std::all_of(pixels.argb.begin(), pixels.argb.end(),
                       [first = pixels.argb.empty() ? 0u : pixels.argb.front()](std::uint32_t p) { return p == first; });
}

std::size_t colourCount(const hostcheck::WindowPixels& pixels)
{
    std::vector<std::uint32_t> sorted = pixels.argb;
    std::sort(sorted.begin(), sorted.end());
    return static_cast<std::size_t>(std::unique(sorted.begin(), sorted.end()) - sorted.begin());
}

// Runs the message loop until the window shows the editor at its present
// size, painted (more than one colour) and at rest (the same pixels 40 ms
// later). The time from `start` to the first painted picture, in ms; below 0
// when the editor did not come to rest within 10 s.
double waitForPaint(EditorWindow& window, const hostcheck::XDisplay& display, double start)
{
    constexpr double timeoutMs = 10000.0;
    const double called = nowMs();
    double firstPaint = -1.0;
    hostcheck::WindowPixels previous;
    while (nowMs() - called < timeoutMs) {
        pumpMessages(firstPaint < 0.0 ? 5 : 40);
        hostcheck::WindowPixels pixels;
        if (!display.capture(window.windowId(), pixels) || pixels.width != window.getWidth()
            || pixels.height != window.getHeight() || oneColour(pixels))
            continue;
        if (firstPaint < 0.0)
            firstPaint = nowMs() - start;
        else if (pixels.width == previous.width && pixels.height == previous.height && pixels.argb == previous.argb)
            return firstPaint;
        previous = std::move(pixels);
    }
    return -1.0;
}

bool writePng(const hostcheck::WindowPixels& pixels, const juce::File& file)
{
    juce::Image image(juce::Image::RGB, pixels.width, pixels.height, false);
    {
        const juce::Image::BitmapData data(image, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < pixels.height; ++y)
            for (int x = 0; x < pixels.width; ++x)
                data.setPixelColour(x, y, juce::Colour(pixels.at(x, y)));
    }
    file.deleteFile();
    juce::FileOutputStream out(file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream(image, out);
}

// A second thread that calls processBlock at the pace of the blocks, as a
// host's audio thread does, while the message thread goes on with the script.
// The script goes on once the thread has processed its first block, so that
// what follows "processing on" always meets a running audio thread.
class BackgroundProcessing {
public:
    BackgroundProcessing(juce::AudioPluginInstance& plugin, ScriptedPlayHead& head, double rate, int block)
        : thread([this, &plugin, &head, rate, block] { run(plugin, head, rate, block); })
    {
        firstBlock.acquire();
    }

    ~BackgroundProcessing() { stop(); }

    void stop()
    {
        stopping = true;
        if (thread.joinable())
            thread.join();
    }

    std::int64_t blocks() const { return blockCount.load(); }
    std::int64_t events() const { return eventCount.load(); }

private:
    void run(juce::AudioPluginInstance& plugin, ScriptedPlayHead& head, double rate, int block)
    {
        juce::AudioBuffer<float> audio(juce::jmax(1, juce::jmax(plugin.getTotalNumInputChannels(),
                                                                plugin.getTotalNumOutputChannels())),
                                       block);
        juce::MidiBuffer midi;
        const auto period = std::chrono::duration<double>(block / rate);
        auto due = std::chrono::steady_clock::now();
        while (!stopping) {
            audio.clear();
            midi.clear();
            plugin.processBlock(audio, midi);
            eventCount += midi.getNumEvents();
            if (++blockCount == 1)
                firstBlock.release();
            head.advance(block, rate);
            due += std::chrono::duration_cast<std::chrono::steady_clock::duration>(period);
            std::this_thread::sleep_until(due);
        }
    }

    std::atomic<bool> stopping{false};
    std::atomic<std::int64_t> blockCount{0};
    std::atomic<std::int64_t> eventCount{0};
    std::binary_semaphore firstBlock{0};
    std::thread thread;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return fail("usage: hostcheck <bundle.vst3> [command...]");

    juce::ScopedJuceInitialiser_GUI juceInit;
    const juce::File bundle = juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]);
    if (!bundle.exists())
        return fail("no such bundle: " + bundle.getFullPathName());

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile(types, bundle.getFullPathName());
    if (types.isEmpty())
        return fail("no plug-in found in " + bundle.getFullPathName());

    double sampleRate = 48000.0;
    int blockSize = 512;
    juce::String error;
    auto instance = format.createInstanceFromDescription(*types[0], sampleRate, blockSize, error);
    if (instance == nullptr)
        return fail("could not instantiate: " + error);

    ScriptedPlayHead playHead;
    instance->setPlayHead(&playHead);
    instance->prepareToPlay(sampleRate, blockSize);

    juce::StringArray args;
    for (int i = 2; i < argc; ++i)
        args.add(argv[i]);
    if (args.isEmpty())
        args.add("describe");

    int64_t blockIndex = 0;
    bool prepared = true; // prepared at a rate that runs blocks
    juce::AudioBuffer<float> audio;
    juce::MidiBuffer midi;
    std::unique_ptr<BackgroundProcessing> processing;
    hostcheck::XDisplay display;
    std::unique_ptr<EditorWindow> editorWindow; // after the instance: closed before it goes

    auto need = [&](int i, int n) { return i + n < args.size(); };
    auto transport = [&](const juce::String& what) {
        std::cout << "transport " << blockIndex << " " << what << "\n";
    };
    auto runBlocks = [&](int64_t blocks) {
        const int channels = juce::jmax(instance->getTotalNumInputChannels(),
                                        instance->getTotalNumOutputChannels());
        audio.setSize(juce::jmax(1, channels), blockSize, false, false, true);
        for (int64_t b = 0; b < blocks; ++b, ++blockIndex) {
            audio.clear();
            midi.clear();
            const int64_t blockStart = blockIndex * blockSize;
            instance->processBlock(audio, midi);
            for (const auto meta : midi)
                std::cout << "midi " << blockIndex << " " << meta.samplePosition << " "
                          << (blockStart + meta.samplePosition) << " "
                          << hexBytes(meta.getMessage()) << "\n";
            playHead.advance(blockSize, sampleRate);
        }
    };
    // The pixels of the editor's window as the server shows them now.
    auto capture = [&](hostcheck::WindowPixels& pixels) {
        return editorWindow != nullptr && display.capture(editorWindow->windowId(), pixels);
    };
    // Commands that move the play head or process on the message thread wait
    // until no other thread processes.
    static const juce::StringArray playHeadCommands{"rate", "release", "tempo", "sig", "play", "stop",
                                                    "seek", "loop", "noloop", "run", "bars"};
    static const juce::StringArray windowCommands{"editor-size", "pump", "screenshot", "pixel", "click", "editor-close"};
    for (int i = 0; i < args.size(); ++i) {
        const auto cmd = args[i];
        if (processing != nullptr && playHeadCommands.contains(cmd))
            return fail(cmd + " while processing on another thread: \"processing off\" first");
        if (editorWindow == nullptr && windowCommands.contains(cmd))
            return fail(cmd + " needs an open editor");
        if (cmd == "describe") {
            describe(*types[0], *instance);
        } else if (cmd == "classinfo") {
            if (const int status = classInfo(bundle); status != 0)
                return status;
        } else if (cmd == "rate" && need(i, 2)) {
            sampleRate = args[++i].getDoubleValue();
            blockSize = args[++i].getIntValue();
            const bool stress = sampleRate == 0.0 && blockSize == 0;
            if (!stress && (sampleRate <= 0 || blockSize <= 0))
                return fail("bad rate");
            instance->releaseResources();
            instance->prepareToPlay(sampleRate, blockSize);
            prepared = !stress;
        } else if (cmd == "release") {
            instance->releaseResources();
            prepared = false;
        } else if (cmd == "tempo" && need(i, 1)) {
            playHead.bpm = args[++i].getDoubleValue();
        } else if (cmd == "sig" && need(i, 2)) {
            playHead.sigNum = args[++i].getIntValue();
            playHead.sigDen = args[++i].getIntValue();
        } else if (cmd == "play") {
            playHead.playing = true;
            transport("play " + juce::String(playHead.ppq));
        } else if (cmd == "stop") {
            playHead.playing = false;
            transport("stop " + juce::String(playHead.ppq));
        } else if (cmd == "seek" && need(i, 1)) {
            const double from = playHead.ppq;
            playHead.ppq = args[++i].getDoubleValue();
            transport("seek " + juce::String(from) + " " + juce::String(playHead.ppq));
        } else if (cmd == "loop" && need(i, 2)) {
            playHead.looping = true;
            playHead.loopStart = args[++i].getDoubleValue();
            playHead.loopEnd = args[++i].getDoubleValue();
            transport("loop " + juce::String(playHead.loopStart) + " " + juce::String(playHead.loopEnd));
        } else if (cmd == "noloop") {
            playHead.looping = false;
            transport("noloop");
        } else if ((cmd == "run" || cmd == "bars") && !prepared) {
            return fail(cmd + " needs the plug-in prepared at a sample rate and block size above 0");
        } else if (cmd == "run" && need(i, 1)) {
            runBlocks(juce::jmax(0, args[++i].getIntValue()));
        } else if (cmd == "bars" && need(i, 1)) {
            const double beats = args[++i].getDoubleValue() * playHead.sigNum * 4.0 / juce::jmax(1, playHead.sigDen);
            const double blockBeats = blockSize / sampleRate * playHead.bpm / 60.0;
            if (!(beats >= 0.0) || !(blockBeats > 0.0))
                return fail("bars needs a tempo above 0");
            runBlocks(static_cast<int64_t>(std::ceil(beats / blockBeats - 1e-9)));
        } else if (cmd == "processing" && need(i, 1)) {
            const auto what = args[++i];
            if (what == "on" && processing == nullptr) {
                if (!prepared)
                    return fail("processing needs the plug-in prepared at a sample rate and block size above 0");
                processing = std::make_unique<BackgroundProcessing>(*instance, playHead, sampleRate, blockSize);
            } else if (what == "off" && processing != nullptr) {
                processing->stop();
                std::cout << "processing " << processing->blocks() << " " << processing->events() << "\n";
                processing.reset();
            } else {
                return fail("processing is already " + what);
            }
        } else if (cmd == "save" && need(i, 1)) {
            juce::MemoryBlock state;
            if (!saveComponentState(*instance, state))
                return fail("the plug-in gave no component state");
            const juce::File f = juce::File::getCurrentWorkingDirectory().getChildFile(args[++i]);
            if (!f.replaceWithData(state.getData(), state.getSize()))
                return fail("could not write " + f.getFullPathName());
            std::cout << "saved " << state.getSize() << " bytes\n";
        } else if (cmd == "load" && need(i, 1)) {
            juce::MemoryBlock state;
            const juce::File f = juce::File::getCurrentWorkingDirectory().getChildFile(args[++i]);
            if (!f.loadFileAsData(state))
                return fail("could not read " + f.getFullPathName());
            loadComponentState(*instance, state);
            std::cout << "loaded " << state.getSize() << " bytes\n";
        } else if (cmd == "editor-open") {
            if (editorWindow != nullptr)
                return fail("the editor is already open");
            if (const auto problem = display.open(); !problem.empty())
                return fail(juce::String(problem));
            if (!instance->hasEditor())
                return fail("the plug-in has no editor");
            const double start = nowMs();
            std::unique_ptr<juce::AudioProcessorEditor> editor(instance->createEditorIfNeeded());
            if (editor == nullptr)
                return fail("the plug-in made no editor");
            editorWindow = std::make_unique<EditorWindow>(std::move(editor));
            const double painted = waitForPaint(*editorWindow, display, start);
            if (painted < 0.0)
                return fail("the editor was not painted");
            std::cout << "editor-open " << editorWindow->getWidth() << " " << editorWindow->getHeight()
                      << " painted " << juce::roundToInt(painted) << "\n";
        } else if (cmd == "editor-size" && need(i, 2)) {
            const int w = args[++i].getIntValue();
            const int h = args[++i].getIntValue();
            editorWindow->content().setSize(w, h);
            if (waitForPaint(*editorWindow, display, nowMs()) < 0.0)
                return fail("the editor was not painted at its new size");
            std::cout << "editor-size " << editorWindow->getWidth() << " " << editorWindow->getHeight() << "\n";
        } else if (cmd == "pump" && need(i, 1)) {
            pumpMessages(args[++i].getIntValue());
        } else if (cmd == "screenshot" && need(i, 1)) {
            hostcheck::WindowPixels pixels;
            if (!capture(pixels))
                return fail("the editor's window cannot be read");
            const juce::File f = juce::File::getCurrentWorkingDirectory().getChildFile(args[++i]);
            if (!writePng(pixels, f))
                return fail("could not write " + f.getFullPathName());
            std::cout << "screenshot " << f.getFullPathName() << " " << pixels.width << " " << pixels.height << " "
                      << colourCount(pixels) << "\n";
        } else if (cmd == "pixel" && need(i, 2)) {
            const int x = args[++i].getIntValue();
            const int y = args[++i].getIntValue();
            hostcheck::WindowPixels pixels;
            if (!capture(pixels))
                return fail("the editor's window cannot be read");
            if (x < 0 || y < 0 || x >= pixels.width || y >= pixels.height)
                return fail("no pixel at " + juce::String(x) + " " + juce::String(y));
            std::cout << "pixel " << x << " " << y << " "
                      << juce::String::toHexString(int(pixels.at(x, y) & 0xFFFFFFu)).paddedLeft('0', 6).toUpperCase()
                      << "\n";
        } else if (cmd == "click" && need(i, 2)) {
            const int x = args[++i].getIntValue();
            const int y = args[++i].getIntValue();
            if (!display.movePointer(editorWindow->windowId(), x, y))
                return fail("cannot move the pointer");
            // The pointer arrives, rests, presses and lets go, with the
            // message loop running in between as it does under a user's hand.
            // Each motion has reached the server when its call returns, and
            // the events it made wait on the plug-in's connection; the loop
            // then runs until they have been handled, so the click's work is
            // done when the script goes on, however slow the machine.
            pumpUntilIdle();
            pumpMessages(50);
            display.leftButton(true);
            pumpUntilIdle();
            pumpMessages(50);
            display.leftButton(false);
            pumpUntilIdle();
            pumpMessages(50);
            std::cout << "click " << x << " " << y << "\n";
        } else if (cmd == "editor-close") {
            editorWindow.reset();
            pumpMessages(20);
            std::cout << "editor-close\n";
        } else {
            return fail("unknown or incomplete command: " + cmd);
        }
    }

    editorWindow.reset();
    processing.reset();
    instance->releaseResources();
    instance.reset();
    std::cout.flush();
    return 0;
}
