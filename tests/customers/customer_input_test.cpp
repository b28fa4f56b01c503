/*
 * Checks which texts the customer form accepts before anything is written to the ledger.
 * readCustomerInput turns the boxes into typed values, or into a refusal with a pointer to the box
 * at fault; addCustomer and modifyCustomer warn with that refusal and change nothing. One table of
 * bad inputs drives two tests, first on readCustomerInput alone and then on both operations
 * against a folder with one customer. The last two tests cover accepted input such as blanks,
 * surrounding spaces, negative amounts and minus zero.
 */
#include "customers/customer_input.h"
#include "customers/customer_test_support.h"
#include "platform/dates.h"
#include "support/fixed_clock.h"
#include "support/scripted_dialogs.h"

#include <cmath>
#include <gtest/gtest.h>

namespace vt::test {
namespace {

using Kind = ScriptedDialogs::Kind;

// A low surrogate without its high half is not a valid character, so no encoding can store it
// faithfully.
const QString kLoneSurrogate = QStringLiteral("张") + QChar(0xDC00);

// One way to spoil a valid form. Each `change` alters a single box, so the refusal can have only
// one cause.
struct BadInput {
    const char* label;
    // A plain function pointer, so the lambdas in the table cannot capture anything; a shared
    // value such as kLoneSurrogate has to live outside the function.
    void (*change)(CustomerBoxes&);
    QString refusal;
    // Where a flag is false, the bad text must go unnoticed for that use. The meter value is read
    // only when adding, the record date and the current balance only when modifying.
    bool add = true;    // adding reads the box
    bool modify = true; // modifying reads the box
};

// The list is static, so it is built once, on the first call, and the returned reference stays
// valid for both tests.
const QList<BadInput>& badInputs() {
    // Text limits count bytes, two for a Chinese character: 11 of them make 22 and exceed 20.
    // Numbers can fail in several ways, each with its own message: not a plain decimal, too large,
    // negative where that is not allowed, or too many decimals. Amounts take two decimals, meter
    // values three and prices four. Exponents, hex, a plus sign, thousands separators and trailing
    // text all count as no number, so 12abc is never read as 12.
    static const QList<BadInput> cases = {
        {"name of 11 Chinese characters",
         [](CustomerBoxes& b) { b.name = QStringLiteral("张").repeated(11); },
         QStringLiteral("用户名称太长,最多20个字节(10个汉字)")},
        {"name of 21 letters", [](CustomerBoxes& b) { b.name = QStringLiteral("a").repeated(21); },
         QStringLiteral("用户名称太长,最多20个字节(10个汉字)")},
        {"address of 31 bytes",
         [](CustomerBoxes& b) {
             // Three Chinese characters and 25 digits make 6 + 25 = 31 bytes, one more than
             // allowed.
             b.address = QStringLiteral("东风村") + QStringLiteral("1").repeated(25);
         },
         QStringLiteral("用户地址太长,最多30个字节(15个汉字)")},
        {"number of 21 bytes",
         [](CustomerBoxes& b) { b.number = QStringLiteral("1").repeated(21); },
         QStringLiteral("用户编号太长,最多20个字节(10个汉字)")},
        {"remark of 26 Chinese characters",
         [](CustomerBoxes& b) { b.remark = QStringLiteral("电").repeated(26); },
         QStringLiteral("其他备注太长,最多50个字节(25个汉字)")},
        {"reader of 21 bytes",
         [](CustomerBoxes& b) { b.reader = QStringLiteral("x").repeated(21); },
         QStringLiteral("抄表人员太长,最多20个字节(10个汉字)")},
        {"lone surrogate in the name", [](CustomerBoxes& b) { b.name = kLoneSurrogate; },
         QStringLiteral("用户名称含有无法保存的字符,请修改")},
        {"lone surrogate in the address",
         [](CustomerBoxes& b) { b.address = QStringLiteral("东风村") + QChar(0xD801); },
         QStringLiteral("用户地址含有无法保存的字符,请修改")},
        {"huge price",
         [](CustomerBoxes& b) { b.residentialPrice = u'1' + QStringLiteral("0").repeated(300); },
         QStringLiteral("民用气价的数值太大,请检查")},
        {"13 digits into a single-precision field",
         [](CustomerBoxes& b) { b.commercialPrice = QStringLiteral("9999999999999"); },
         QStringLiteral("商用气价的数值太大,请检查")},
        {"overflowing minimum",
         [](CustomerBoxes& b) { b.monthlyMinimum = QStringLiteral("9").repeated(400); },
         QStringLiteral("月最低消费的数值太大,请检查")},
        {"infinite gas loss", [](CustomerBoxes& b) { b.monthlyGasLoss = QStringLiteral("inf"); },
         QStringLiteral("月气损不是有效的数字,请修改")},
        {"not a number arrears",
         [](CustomerBoxes& b) { b.previousArrears = QStringLiteral("-NaN"); },
         QStringLiteral("上期欠费不是有效的数字,请修改")},
        {"huge arrears",
         [](CustomerBoxes& b) { b.previousArrears = QStringLiteral("-10000000000000"); },
         QStringLiteral("上期欠费的数值太大,请检查")},
        {"huge meter value",
         [](CustomerBoxes& b) { b.previousReading = QStringLiteral("1000000000000"); },
         QStringLiteral("当前止码的数值太大,请检查"), true, false},
        {"share above 100", [](CustomerBoxes& b) { b.residentialShare = QStringLiteral("101"); },
         QStringLiteral("民用占比应在0到100之间")},
        {"negative share", [](CustomerBoxes& b) { b.residentialShare = QStringLiteral("-5"); },
         QStringLiteral("民用占比应在0到100之间")},
        {"31 February", [](CustomerBoxes& b) { b.readingDate = QStringLiteral("20080231"); },
         QStringLiteral("抄表日期不是有效的日期,请按20080808格式填写")},
        {"month 13", [](CustomerBoxes& b) { b.readingDate = QStringLiteral("2008年13月1日"); },
         QStringLiteral("抄表日期不是有效的日期,请按20080808格式填写")},
        {"not a date", [](CustomerBoxes& b) { b.readingDate = QStringLiteral("昨天"); },
         QStringLiteral("抄表日期不是有效的日期,请按20080808格式填写")},
        {"record date 30 February",
         [](CustomerBoxes& b) { b.recordDate = QStringLiteral("2008年2月30日"); },
         QStringLiteral("抄录日期不是有效的日期,请按20080808格式填写"), false, true},
        {"huge balance",
         [](CustomerBoxes& b) { b.currentBalance = QStringLiteral("1000000000000.5"); },
         QStringLiteral("当前欠费的数值太大,请检查"), false, true},
        // A number box takes only a plain decimal number as a whole; no first digits are read.
        {"arrears 1,234", [](CustomerBoxes& b) { b.previousArrears = QStringLiteral("1,234"); },
         QStringLiteral("上期欠费不是有效的数字,请修改")},
        {"arrears 12abc", [](CustomerBoxes& b) { b.previousArrears = QStringLiteral("12abc"); },
         QStringLiteral("上期欠费不是有效的数字,请修改")},
        {"arrears 1e2", [](CustomerBoxes& b) { b.previousArrears = QStringLiteral("1e2"); },
         QStringLiteral("上期欠费不是有效的数字,请修改")},
        {"arrears 0x10", [](CustomerBoxes& b) { b.previousArrears = QStringLiteral("0x10"); },
         QStringLiteral("上期欠费不是有效的数字,请修改")},
        {"arrears +5", [](CustomerBoxes& b) { b.previousArrears = QStringLiteral("+5"); },
         QStringLiteral("上期欠费不是有效的数字,请修改")},
        {"arrears 10.004", [](CustomerBoxes& b) { b.previousArrears = QStringLiteral("10.004"); },
         QStringLiteral("上期欠费最多只能有两位小数,请修改")},
        {"arrears -10.004", [](CustomerBoxes& b) { b.previousArrears = QStringLiteral("-10.004"); },
         QStringLiteral("上期欠费最多只能有两位小数,请修改")},
        {"balance 12abc", [](CustomerBoxes& b) { b.currentBalance = QStringLiteral("12abc"); },
         QStringLiteral("当前欠费不是有效的数字,请修改"), false, true},
        {"meter value 300abc",
         [](CustomerBoxes& b) { b.previousReading = QStringLiteral("300abc"); },
         QStringLiteral("当前止码不是有效的数字,请修改"), true, false},
        {"negative meter value", [](CustomerBoxes& b) { b.previousReading = QStringLiteral("-0"); },
         QStringLiteral("当前止码不能是负数,请修改"), true, false},
        {"meter value of four decimals",
         [](CustomerBoxes& b) { b.previousReading = QStringLiteral("1.2345"); },
         QStringLiteral("当前止码最多只能有三位小数,请修改"), true, false},
        {"minimum 5号", [](CustomerBoxes& b) { b.monthlyMinimum = QStringLiteral("5号"); },
         QStringLiteral("月最低消费不是有效的数字,请修改")},
        {"negative minimum", [](CustomerBoxes& b) { b.monthlyMinimum = QStringLiteral("-5"); },
         QStringLiteral("月最低消费不能是负数,请修改")},
        {"price of five decimals",
         [](CustomerBoxes& b) { b.commercialPrice = QStringLiteral("2.34567"); },
         QStringLiteral("商用气价最多只能有四位小数,请修改")},
        {"negative price", [](CustomerBoxes& b) { b.residentialPrice = QStringLiteral("-2.8"); },
         QStringLiteral("民用气价不能是负数,请修改")},
        {"share 50%", [](CustomerBoxes& b) { b.residentialShare = QStringLiteral("50%"); },
         QStringLiteral("民用占比不是有效的数字,请修改")},
        {"gas loss 1e1", [](CustomerBoxes& b) { b.monthlyGasLoss = QStringLiteral("1e1"); },
         QStringLiteral("月气损不是有效的数字,请修改")},
    };
    return cases;
}

TEST(CustomerInput, EveryBoxThatCannotBeStoredIsRefusedWithItsMessage) {
    for (const BadInput& c : badInputs()) {
        SCOPED_TRACE(c.label);
        for (const InputUse use : {InputUse::Add, InputUse::Modify}) {
            // Each pass starts from a fresh valid form, so no earlier change can cause the
            // refusal.
            CustomerBoxes boxes =
                addBoxes(QStringLiteral("张三"), QStringLiteral("东风村2号"), QStringLiteral("1"));
            // Modifying reads this box too, so it gets a valid date and the changed box stays the
            // only bad one.
            boxes.recordDate = QStringLiteral("20080901");
            // Kept from before the change, to find out below which box was altered.
            const CustomerBoxes unchanged = boxes;
            c.change(boxes);
            const CustomerInputResult result = readCustomerInput(boxes, use);
            // If this use does not read the box, the same bad text must give a value and an empty
            // refusal.
            const bool read = use == InputUse::Add ? c.add : c.modify;
            EXPECT_EQ(result.input.has_value(), !read);
            EXPECT_EQ(result.refusal, read ? c.refusal : QString());
            // The refused box is the one changed: the window puts the focus back into it.
            if (read) {
                // Must stop the test here, because the next line applies the pointer to both
                // forms.
                ASSERT_NE(result.box, nullptr);
                // `box` is a pointer to a member of CustomerBoxes. The two forms differ in one box
                // only, so unequal texts prove that it points at that one; with a wrong box both
                // sides would be equal.
                EXPECT_NE(boxes.*result.box, unchanged.*result.box);
            }
        }
    }
}

TEST(CustomerInput, BadInputChangesNothingWhenAddingOrModifying) {
    for (const BadInput& c : badInputs()) {
        SCOPED_TRACE(c.label);
        CustomerFolder program;
        // Gives modifyCustomer a record to work on, and the name check at the end a known ledger:
        // 甲 alone.
        program.addRows(customerRows(1));
        const auto before = test::folderSnapshot(program.path());
        FixedClock clock(kNow);
        CustomerBoxes boxes =
            addBoxes(QStringLiteral("张三"), QStringLiteral("东风村2号"), QStringLiteral("2"));
        boxes.recordDate = QStringLiteral("20080901");
        c.change(boxes);
        // An operation that does not read the bad box is left out, since nothing in the form would
        // stop it from changing the folder.
        if (c.add) {
            // Each operation gets its own dialogs, so the list of warnings must hold exactly one
            // entry, from this call.
            ScriptedDialogs dialogs;
            const CustomerOutcome outcome =
                addCustomer(program.session, boxes, std::nullopt, dialogs, clock);
            EXPECT_FALSE(outcome.changed);
            // A refusal asks for the focus on a box and must not ask for the boxes to be cleared,
            // or the text to be corrected would be lost.
            EXPECT_FALSE(outcome.clearAddedBoxes);
            EXPECT_NE(outcome.focusBox, nullptr);
            EXPECT_EQ(dialogs.texts(Kind::Warn), QStringList{c.refusal});
            // The session outlives the call, so a refused name must not stay behind in it as the
            // last one added.
            EXPECT_TRUE(program.session.lastAddedName.isEmpty());
        }
        if (c.modify) {
            ScriptedDialogs dialogs;
            const CustomerOutcome outcome =
                modifyCustomer(program.session, program.ledgerRecord(1), boxes, dialogs, clock);
            EXPECT_FALSE(outcome.changed);
            EXPECT_NE(outcome.focusBox, nullptr);
            EXPECT_EQ(dialogs.texts(Kind::Warn), QStringList{c.refusal});
        }
        // One comparison covers both operations: the files, the names in the ledger and the log
        // text in the session must all be as they were before.
        EXPECT_EQ(test::folderSnapshot(program.path()), before);
        EXPECT_EQ(program.ledgerNames(), test::names({"甲"}));
        EXPECT_TRUE(program.session.logText.isEmpty());
    }
}

TEST(CustomerInput, EmptyNumberBoxesCountAsZeroAndEmptyDatesAsNoDate) {
    // Boxes not set here stay empty, among them the record date and the current balance, which are
    // expected below as no date and as zero.
    CustomerBoxes boxes;
    boxes.name = QStringLiteral("张").repeated(10); // exactly 20 bytes
    boxes.address = QStringLiteral("东风村𠀀");     // a character outside the BMP is fine
    // Spaces around a number are ignored, so this reads as 5.
    boxes.previousReading = QStringLiteral(" 5 ");
    // The box holds a percentage and the result a fraction: 50 becomes 0.5.
    boxes.residentialShare = QStringLiteral("50");
    // A box with nothing but spaces counts as empty and gives zero, not a refusal.
    boxes.residentialPrice = QStringLiteral("  ");
    boxes.commercialPrice = QString();
    boxes.previousArrears = QStringLiteral("-12.5");
    // Below 2 to the power of 24, which is 16777216, a float holds each whole number exactly, so
    // the result can be compared without tolerance.
    boxes.monthlyGasLoss = QStringLiteral("9999999");
    boxes.readingDate = QStringLiteral("2008年8月8日");
    // Modify is the use that also reads the record date and the balance, so their empty boxes are
    // put to the test here.
    const CustomerInputResult result = readCustomerInput(boxes, InputUse::Modify);
    ASSERT_TRUE(result.input.has_value()) << result.refusal.toStdString();
    const CustomerInput& input = *result.input;
    EXPECT_EQ(input.name, boxes.name);
    EXPECT_EQ(input.address, boxes.address);
    EXPECT_EQ(input.share, 0.5f);
    EXPECT_EQ(input.residentialPrice, 0.0f);
    EXPECT_EQ(input.commercialPrice, 0.0f);
    EXPECT_EQ(input.previousArrears, -12.5);
    EXPECT_EQ(input.monthlyGasLoss, 9999999.0f);
    EXPECT_EQ(input.readingDate, QDateTime(QDate(2008, 8, 8), QTime(0, 0)));
    // An empty date box still yields a value, the one isDayZero recognises as no date.
    EXPECT_TRUE(isDayZero(input.recordDate));
    EXPECT_EQ(input.currentBalance, 0.0);
    // The meter value is read only when adding, so the same form is read a second time for that
    // use.
    EXPECT_EQ(readCustomerInput(boxes, InputUse::Add).input->previousReading, 5.0);
}

TEST(CustomerInput, ArrearsAndBalanceMayBeNegativeAndMinusZeroIsZero) {
    CustomerBoxes boxes =
        addBoxes(QStringLiteral("张三"), QStringLiteral("东风村2号"), QStringLiteral("1"));
    // The same text is refused as negative in the meter value box. Arrears may be negative, so
    // here it is accepted and becomes plain zero.
    boxes.previousArrears = QStringLiteral("-0");
    boxes.currentBalance = QStringLiteral(" -30.05 ");
    const CustomerInputResult result = readCustomerInput(boxes, InputUse::Modify);
    ASSERT_TRUE(result.input.has_value()) << result.refusal.toStdString();
    EXPECT_EQ(result.input->previousArrears, 0.0);
    // In floating point -0.0 equals 0.0, so the comparison above passes for both. Only the sign
    // bit shows that the minus is really gone, and it could otherwise turn up again when the
    // amount is printed.
    EXPECT_FALSE(std::signbit(result.input->previousArrears));
    EXPECT_EQ(result.input->currentBalance, -30.05);
}

} // namespace
} // namespace vt::test
