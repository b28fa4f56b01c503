#pragma once

#include <QPushButton>

namespace vt {

// A small button showing a colour; clicking it opens the colour dialog, and a colour the user
// chooses there is reported by colourChosen(). Setting the colour from the program reports
// nothing. Colours are 24-bit BGR values (blue * 65536 + green * 256 + red).
class ColourPicker : public QPushButton {
    Q_OBJECT
public:
    explicit ColourPicker(QWidget* parent = nullptr);

    int colour() const { return colour_; }
    void setColour(int bgr);
    // What a choice in the dialog does: takes the colour and reports it.
    void choose(int bgr);

Q_SIGNALS:
    void colourChosen(int bgr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void openDialog();

    int colour_ = 0;
};

} // namespace vt
