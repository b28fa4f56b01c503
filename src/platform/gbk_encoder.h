#pragma once

#include <QByteArray>
#include <QStringEncoder>
#include <QStringView>
#include <vector>

namespace vt {

// GB18030 for large outputs (the spreadsheet export): the bytes of each character are looked up
// once and remembered, so that texts made of a few hundred distinct characters encode at memory
// speed. Gives the same bytes as toGbk (platform/codec.h).
class GbkEncoder {
public:
    GbkEncoder();
    // Appends the GB18030 form of `text` to `out`.
    void append(QByteArray& out, QStringView text);
    // A character could not be encoded (a lone surrogate).
    bool hasError() const { return error_; }

private:
    void lookUp(char16_t ch);
    void appendRare(char*& at, QStringView text);

    std::vector<quint32> codes_;  // by BMP code point: the bytes, first byte highest
    std::vector<quint8> lengths_; // 0 = not looked up yet
    QStringEncoder encoder_;
    bool error_ = false;
};

} // namespace vt
