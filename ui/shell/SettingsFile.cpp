/*
 * Holds a settings file's named texts in memory: the constructor reads them once, and every
 * setValue rewrites the whole file. The constructor fills an ordered name-to-text map and sets
 * valid only when the file is missing or was fully parsed. setValue refuses to write otherwise, so
 * an unreadable file is never replaced. fileText turns the map back into the same tag and
 * attribute layout that the constructor reads.
 */
#include "ui/shell/SettingsFile.h"

#include "ui/toolkit/FileWriting.h"
#include "ui/toolkit/Utf8String.h"

#include <memory>
#include <string>

namespace qv::shell {

namespace {

const char* const kFileTag = "PROPERTIES";
const char* const kValueTag = "VALUE";
const char* const kNameAttribute = "name";
const char* const kValueAttribute = "val";

} // namespace

SettingsFile::SettingsFile(const juce::File& settingsFile) : file(settingsFile)
{
    const ui::SmallFile read = ui::readSmallFile(file, kMaxBytes);
    if (read.status == ui::SmallFile::Status::Missing) {
        valid = true;
        return;
    }
    // Any other read result leaves valid false, so the object holds no values and refuses writes.
    if (read.status != ui::SmallFile::Status::Read)
        return;
    const juce::String text = ui::stringFromUtf8(read.bytes);
    // Settings never hold a document type; the framework's reader would
    // expand its entities without bound.
    if (text.containsIgnoreCase("<!DOCTYPE"))
        return;
    // Parsed only when the root tag is PROPERTIES; any other document counts as broken.
    const std::unique_ptr<juce::XmlElement> doc = juce::parseXMLIfTagMatches(text, kFileTag);
    if (doc == nullptr)
        return;
    for (const juce::XmlElement* e : doc->getChildWithTagNameIterator(kValueTag)) {
        const juce::String name = e->getStringAttribute(kNameAttribute);
        if (name.isEmpty())
            continue;
        // The framework's writer stores a value that is itself XML as an
        // element; it reads back as that element's text.
        const juce::XmlElement* inner = e->getFirstChildElement();
        // set replaces the text of a name already held, so when names repeat, the last one wins.
        values.set(name, inner != nullptr
                             ? inner->toString(juce::XmlElement::TextFormat().singleLine().withoutHeader())
                             : e->getStringAttribute(kValueAttribute));
    }
    valid = true;
}

bool SettingsFile::containsKey(const juce::String& key) const
{
    return values.containsKey(key);
}

juce::String SettingsFile::getValue(const juce::String& key, const juce::String& fallback) const
{
    return values.containsKey(key) ? values[key] : fallback;
}

int SettingsFile::getIntValue(const juce::String& key, int fallback) const
{
    return values.containsKey(key) ? values[key].getIntValue() : fallback;
}

bool SettingsFile::setValue(const juce::String& key, const juce::var& value)
{
    if (!valid || key.isEmpty())
        return false;
    // The map is updated before the directory is made and the file written, so after a later
    // failure this object still returns the new value.
    values.set(key, value.toString());
    if (!file.getParentDirectory().createDirectory().wasOk())
        return false;
    const juce::String text = fileText();
    return ui::writeFileReplacing(file, std::string(text.toRawUTF8(), text.getNumBytesAsUTF8()));
}

juce::String SettingsFile::fileText() const
{
    juce::XmlElement doc(kFileTag);
    const juce::StringArray& keys = values.getAllKeys();
    const juce::StringArray& texts = values.getAllValues();
    for (int i = 0; i < keys.size(); ++i) {
        juce::XmlElement* e = doc.createNewChildElement(kValueTag);
        e->setAttribute(kNameAttribute, keys[i]);
        e->setAttribute(kValueAttribute, texts[i]);
    }
    return doc.toString();
}

} // namespace qv::shell
