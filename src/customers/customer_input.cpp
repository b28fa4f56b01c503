#include "customers/customer_input.h"

#include "platform/codec.h"
#include "platform/dates.h"
#include "platform/typed_number.h"
#include "store/customer_ledger.h"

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

// The decimals a number box holds, as the refusal names them.
QString decimalsText(int decimals) {
    static const QString names[] = {QStringLiteral("零"), QStringLiteral("一"),
                                    QStringLiteral("两"), QStringLiteral("三"),
                                    QStringLiteral("四")};
    return decimals >= 0 && decimals <= 4 ? names[decimals] : QString::number(decimals);
}

// Collects the values of the boxes; the first box that cannot be stored gives the refusal and
// gets the focus.
class BoxReader {
public:
    using Box = QString CustomerBoxes::*;

    explicit BoxReader(const CustomerBoxes& boxes) : boxes_(boxes) {}

    const QString& refusal() const { return refusal_; }
    Box refusedBox() const { return refusedBox_; }

    // `field`: the ledger field the box is stored in, whose width limits the text.
    QString text(Box box, const QString& caption, int field) {
        static const FieldList fields = ledgerFields();
        const QString& typed = boxes_.*box;
        const int width = fields.at(field - 1).width;
        if (!gbkCanHold(typed) || hasControlCharacter(typed))
            return refuse(box, caption + QStringLiteral("含有无法保存的字符,请修改"));
        if (gbkWidth(typed) > width)
            return refuse(
                box,
                caption + QStringLiteral("太长,最多%1个字节(%2个汉字)").arg(width).arg(width / 2));
        return typed;
    }

    // The whole text must be a plain decimal number of the rule; an empty box is 0.
    double number(Box box, const QString& caption, TypedNumberRule rule, double limit) {
        const TypedNumber typed = readTypedNumber(boxes_.*box, rule);
        switch (typed.kind) {
        case TypedNumber::Kind::Empty:
            return 0;
        case TypedNumber::Kind::NotNumber:
            refuse(box, caption + QStringLiteral("不是有效的数字,请修改"));
            return 0;
        case TypedNumber::Kind::Negative:
            refuse(box, caption + QStringLiteral("不能是负数,请修改"));
            return 0;
        case TypedNumber::Kind::TooManyDecimals:
            refuse(box, caption + QStringLiteral("最多只能有") + decimalsText(rule.decimals) +
                            QStringLiteral("位小数,请修改"));
            return 0;
        case TypedNumber::Kind::Number:
            break;
        }
        if (std::abs(typed.value) > limit) {
            refuse(box, caption + QStringLiteral("的数值太大,请检查"));
            return 0;
        }
        return typed.value;
    }

    QDateTime date(Box box, const QString& caption) {
        const QString typed = (boxes_.*box).trimmed();
        if (typed.isEmpty())
            return dayZero();
        const auto date = textToDate(typed);
        if (!date) {
            refuse(box, caption + QStringLiteral("不是有效的日期,请按20080808格式填写"));
            return dayZero();
        }
        return *date;
    }

    // A refusal found after the boxes were read.
    QString refuse(Box box, const QString& message) {
        if (refusal_.isEmpty()) {
            refusal_ = message;
            refusedBox_ = box;
        }
        return {};
    }

private:
    const CustomerBoxes& boxes_;
    QString refusal_;
    Box refusedBox_ = nullptr;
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
    using B = CustomerBoxes;
    BoxReader reader(boxes);
    CustomerInput input;
    input.name = reader.text(&B::name, QStringLiteral("用户名称"), ledger::用户名称);
    input.address = reader.text(&B::address, QStringLiteral("用户地址"), ledger::用户地址);
    input.number = reader.text(&B::number, QStringLiteral("用户编号"), ledger::用户编号);
    if (use == InputUse::Add)
        input.previousReading = reader.number(&B::previousReading, QStringLiteral("当前止码"),
                                              kReadingRule, kDoubleFieldLimit);
    input.readingDate = reader.date(&B::readingDate, QStringLiteral("抄表日期"));
    // A negative share is refused by the range check below, with its own message.
    const double share = reader.number(&B::residentialShare, QStringLiteral("民用占比"),
                                       kBalanceRule, kSingleFieldLimit);
    input.monthlyMinimum = float(reader.number(&B::monthlyMinimum, QStringLiteral("月最低消费"),
                                               kAmountRule, kSingleFieldLimit));
    input.previousArrears = reader.number(&B::previousArrears, QStringLiteral("上期欠费"),
                                          kBalanceRule, kDoubleFieldLimit);
    input.residentialPrice = float(reader.number(&B::residentialPrice, QStringLiteral("民用气价"),
                                                 kPriceRule, kSingleFieldLimit));
    input.commercialPrice = float(reader.number(&B::commercialPrice, QStringLiteral("商用气价"),
                                                kPriceRule, kSingleFieldLimit));
    input.reader = reader.text(&B::reader, QStringLiteral("抄表人员"), ledger::管户员);
    input.remark = reader.text(&B::remark, QStringLiteral("其他备注"), ledger::备2);
    input.monthlyGasLoss = float(reader.number(&B::monthlyGasLoss, QStringLiteral("月气损"),
                                               kReadingRule, kSingleFieldLimit));
    if (use == InputUse::Modify) {
        input.recordDate = reader.date(&B::recordDate, QStringLiteral("抄录日期"));
        input.currentBalance = reader.number(&B::currentBalance, QStringLiteral("当前欠费"),
                                             kBalanceRule, kDoubleFieldLimit);
    }
    // The share is a fraction of the customer's gas; outside 0 … 100 percent the commercial
    // share would turn negative and every charge with it.
    if (share < 0 || share > 100)
        reader.refuse(&B::residentialShare, QStringLiteral("民用占比应在0到100之间"));
    if (!reader.refusal().isEmpty())
        return {std::nullopt, reader.refusal(), reader.refusedBox()};
    input.share = float(share / 100);
    return {input, {}, nullptr};
}

} // namespace vt
