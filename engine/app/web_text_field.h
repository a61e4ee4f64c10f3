#pragma once

namespace engine {

// A phone shows its keyboard only for a focused field of the page, and some keyboards send
// their text as edits of that field rather than as key presses. While the game wants text input,
// an invisible field of the page has the focus; what is typed or deleted in it reaches SDL as
// the text and key events a desktop keyboard gives, and the field itself stays empty.
class WebTextField {
public:
    // Focuses or blurs the field when the wish changes.
    void show(bool wanted);

private:
    bool shown_ = false;
};

}  // namespace engine
