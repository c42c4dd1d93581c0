#pragma once

// The one question box of the editor: a dimmed overlay over the whole of a
// parent component with a card in its middle that holds a title, a wrapped
// message and two pill buttons, Cancel and the primary confirm button. It is
// drawn at the editor's interface scale, answers once (Return or the confirm
// button: true; Escape, the cancel button, a press on the overlay or the
// parent's deletion: false) through a callback posted to the message loop, and
// then deletes itself. Nobody keeps a pointer to it. Message thread only.

#include "ui/toolkit/TextFit.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace qv::ui {

class ConfirmDialog : public juce::Component, public juce::ComponentListener {
public:
    // Regions as the hit test names them, tested in the order confirm,
    // cancel, card, overlay.
    enum Region { inCard = 0, onOverlay = 1, onCancel = 2, onConfirm = 3 };

    // Where everything goes, worked out from the dialog's size for every
    // paint and hit test. Sizes are the scale times the unscaled ones,
    // rounded.
    struct Layout {
        juce::Rectangle<int> card;
        juce::Rectangle<int> title;
        juce::Rectangle<int> message;
        juce::Rectangle<int> cancel;
        juce::Rectangle<int> confirm;
        juce::TextLayout messageText; // wrapped to the card's text width
    };

    // Puts a new dialog over the whole of `parent`, in front, with the
    // keyboard focus. The scale in percent is held to 75..200.
    static void show(juce::Component& parent, const juce::String& title, const juce::String& message,
                     const juce::String& confirmText, const juce::String& cancelText, int scalePercent,
                     std::function<void(bool)> onResult);

    ~ConfirmDialog() override;

    Layout layout() const;
    Region regionAt(juce::Point<float> p) const;
    // The title, the message's lines and the two button texts as the painter
    // sets them.
    std::vector<TextLine> textLines() const;

    void paint(juce::Graphics& g) override;
    // Escape answers false and Return true (either without Shift, Ctrl or
    // Alt); every key is taken, so none reaches what lies behind.
    bool keyPressed(const juce::KeyPress& key) override;
    void mouseMove(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    // On the overlay it answers false at once.
    void mouseDown(const juce::MouseEvent& e) override;
    // Answers when the press began on a button and ends on the same one.
    void mouseUp(const juce::MouseEvent& e) override;

    // The owner resized: the dialog covers it again.
    void componentMovedOrResized(juce::Component& component, bool wasMoved, bool wasResized) override;
    // The owner goes: the dialog answers false.
    void componentBeingDeleted(juce::Component& component) override;

    juce::String title;
    juce::String message;
    juce::String confirmText;
    juce::String cancelText;
    float scale = 1.0f;
    std::function<void(bool)> onResult;
    juce::Component* owner = nullptr;
    int hovered = 0; // 0, onCancel or onConfirm
    int pressed = 0; // the region where the mouse went down: 0, onCancel or onConfirm
    bool finished = false;

private:
    ConfirmDialog(const juce::String& titleText, const juce::String& messageText, const juce::String& confirm,
                  const juce::String& cancel, int scalePercent, std::function<void(bool)> result);

    std::vector<TextLine> linesOf(const Layout& l) const;
    // x times the scale, rounded.
    int scaled(float x) const;
    void setHovered(int region);
    // The answer, once: hides the dialog and posts the callback, after which
    // the dialog is deleted.
    void finish(bool answer);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ConfirmDialog)
};

} // namespace qv::ui
