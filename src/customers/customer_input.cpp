#include "customers/customer_input.h"

#include "platform/codec.h"
#include "platform/dates.h"
#include "platform/numbers.h"
#include "store/customer_ledger.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace vt {

namespace {

// Line breaks, tabs and the other control characters would split the line-based texts a box
// ends up in (the log, the journal and reading record, the search lists).
bool hasControlCharacter(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return true;
    return false;
}

// Collects the values of the boxes; the first box that cannot be stored gives the refusal.
class BoxReader {
public:
    const QString& refusal() const { return refusal_; }

    // `field`: the ledger field the box is stored in, whose width limits the text.
    QString text(const QString& box, const QString& caption, int field) {
        static const FieldList fields = ledgerFields();
        const int width = fields.at(field - 1).width;
        if (!gbkCanHold(box) || hasControlCharacter(box))
            return refuse(caption + QStringLiteral("含有无法保存的字符,请修改"));
        if (gbkWidth(box) > width)
            return refuse(caption +
                          QStringLiteral("太长,最多%1个字节(%2个汉字)").arg(width).arg(width / 2));
        return box;
    }

    double number(const QString& box, const QString& caption, double limit) {
        static const QRegularExpression notFinite(QStringLiteral("^\\s*[+-]?(inf|nan)"),
                                                  QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression leading(
            QStringLiteral("^\\s*([+-]?(?:[0-9]+\\.?[0-9]*|\\.[0-9]+)(?:[eE][+-]?[0-9]+)?)"));
        if (notFinite.match(box).hasMatch()) {
            refuse(caption + QStringLiteral("不是有效的数字,请修改"));
            return 0;
        }
        // textToNumber reads an overflowing number as 0; such a text is refused instead.
        const auto prefix = leading.match(box);
        bool ok = false;
        const bool overflows =
            prefix.hasMatch() && std::isinf(QLocale::c().toDouble(prefix.captured(1), &ok));
        const double value = textToNumber(box);
        if (overflows || std::abs(value) > limit) {
            refuse(caption + QStringLiteral("的数值太大,请检查"));
            return 0;
        }
        return value;
    }

    QDateTime date(const QString& box, const QString& caption) {
        if (box.trimmed().isEmpty())
            return dayZero();
        const auto date = textToDate(box.trimmed());
        if (!date) {
            refuse(caption + QStringLiteral("不是有效的日期,请按20080808格式填写"));
            return dayZero();
        }
        return *date;
    }

private:
    QString refuse(const QString& message) {
        if (refusal_.isEmpty())
            refusal_ = message;
        return {};
    }

    QString refusal_;
};

} // namespace

bool gbkCanHold(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        if (c.isSurrogate())
            return false;
    }
    return true;
}

CustomerInputResult readCustomerInput(const CustomerBoxes& boxes, InputUse use) {
    BoxReader reader;
    CustomerInput input;
    input.name = reader.text(boxes.name, QStringLiteral("用户名称"), ledger::用户名称);
    input.address = reader.text(boxes.address, QStringLiteral("用户地址"), ledger::用户地址);
    input.number = reader.text(boxes.number, QStringLiteral("用户编号"), ledger::用户编号);
    if (use == InputUse::Add)
        input.previousReading =
            reader.number(boxes.previousReading, QStringLiteral("当前止码"), kDoubleFieldLimit);
    input.readingDate = reader.date(boxes.readingDate, QStringLiteral("抄表日期"));
    const double share =
        reader.number(boxes.residentialShare, QStringLiteral("民用占比"), kSingleFieldLimit);
    input.monthlyMinimum =
        float(reader.number(boxes.monthlyMinimum, QStringLiteral("月最低消费"), kSingleFieldLimit));
    input.previousArrears =
        reader.number(boxes.previousArrears, QStringLiteral("上期欠费"), kDoubleFieldLimit);
    input.residentialPrice =
        float(reader.number(boxes.residentialPrice, QStringLiteral("民用气价"), kSingleFieldLimit));
    input.commercialPrice =
        float(reader.number(boxes.commercialPrice, QStringLiteral("商用气价"), kSingleFieldLimit));
    input.reader = reader.text(boxes.reader, QStringLiteral("抄表人员"), ledger::管户员);
    input.remark = reader.text(boxes.remark, QStringLiteral("其他备注"), ledger::备2);
    input.monthlyGasLoss =
        float(reader.number(boxes.monthlyGasLoss, QStringLiteral("月气损"), kSingleFieldLimit));
    if (use == InputUse::Modify) {
        input.recordDate = reader.date(boxes.recordDate, QStringLiteral("抄录日期"));
        input.currentBalance =
            reader.number(boxes.currentBalance, QStringLiteral("当前欠费"), kDoubleFieldLimit);
    }

    if (!reader.refusal().isEmpty())
        return {std::nullopt, reader.refusal()};
    // The share is a fraction of the customer's gas; outside 0 … 100 percent the commercial
    // share would turn negative and every charge with it.
    if (share < 0 || share > 100)
        return {std::nullopt, QStringLiteral("民用占比应在0到100之间")};
    input.share = float(share / 100);
    return {input, {}};
}

} // namespace vt
