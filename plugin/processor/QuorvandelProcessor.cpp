#include "plugin/processor/QuorvandelProcessor.h"

namespace qv {

QuorvandelProcessor::QuorvandelProcessor()
    : juce::AudioProcessor(BusesProperties().withOutput("Output", juce::AudioChannelSet::stereo(), true))
{
}

QuorvandelProcessor::~QuorvandelProcessor() = default;

const juce::String QuorvandelProcessor::getName() const
{
    return "Quorvandel";
}

void QuorvandelProcessor::prepareToPlay(double, int) {}

bool QuorvandelProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();
    return out == juce::AudioChannelSet::stereo() || out == juce::AudioChannelSet::mono()
           || out == juce::AudioChannelSet::disabled();
}

void QuorvandelProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    buffer.clear();
    midi.clear();
}

} // namespace qv

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new qv::QuorvandelProcessor();
}
