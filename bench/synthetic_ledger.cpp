/*
 * Builds a table of made-up customers by simulating each one's meter readings and payments month
 * by month and storing the end state, with the memos written on the way, as one record.
 * generateLedger spreads the customers over the village groups and appends them all in one step;
 * makeCustomer runs readMeter and pay on a Customer, and fieldValues turns the result into ledger
 * fields. One random generator runs through the whole ledger, so adding, dropping or moving a draw
 * changes that customer and those after it.
 */
#include "synthetic_ledger.h"

#include "platform/dates.h"
#include "splitmix64.h"
#include "store/customer_ledger.h"
#include "store/record_table.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>
#include <algorithm>
#include <array>
#include <cmath>

namespace vt::bench {

namespace {

constexpr char16_t kSurnames[] = u"王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗郑梁谢宋唐许韩冯邓曹"
                                 u"彭曾肖田董袁潘于蒋蔡余杜叶程苏魏吕丁任沈姚卢姜崔钟谭陆汪范金";
constexpr char16_t kGivenChars[] = u"伟芳娜秀英敏静丽强磊军洋勇艳杰娟涛明超兰霞平刚桂华建国红文玉"
                                   u"志春海林德福成荣金生永长庆凤云珍兴双山宝才贵喜学富翠莲香梅";
// Twenty stems of two characters each, run together without separators; villageGroupNames cuts
// them out by position, so a stem of another length would shift those behind it.
constexpr char16_t kVillageStems[] = u"东风红旗胜利前进新华光明团结和平建设幸福长丰永安太平青山"
                                     u"石桥杨柳白马清河黄土高峰";
constexpr char16_t kNumerals[] = u"一二三四五六七八九十";

const std::array<const char16_t*, 6> kReaders = {u"周建国", u"李长生", u"王德福",
                                                 u"赵永庆", u"陈学富", u"刘喜才"};
const std::array<const char16_t*, 6> kRemarks = {u"表具已更换", u"门面房", u"常年外出",
                                                 u"独居老人",   u"新装户", u"预付费用户"};
const std::array<const char16_t*, 3> kRoles = {u"管理员", u"操作员一", u"操作员二"};

constexpr int kReadings = 24;    // two years of monthly readings
constexpr int kDeadlineDay = 20; // the office's payment deadline day
// With 24 readings the history runs from October 2006 to September 2008. The year 2008 tested in
// readMeter and pay is its last one and feeds the this-year sums, so moving this date means moving
// those tests too.
const QDate kFirstReadingMonth(2006, 10, 1);

QChar pick(SplitMix64& rng, const char16_t* list, int size) {
    return QChar(list[rng.below(size)]);
}

template <std::size_t N> constexpr int length(const char16_t (&)[N]) {
    return int(N) - 1;
}

QString customerName(SplitMix64& rng) {
    QString name = pick(rng, kSurnames, length(kSurnames));
    const int given = rng.chance(0.7) ? 2 : 1;
    for (int i = 0; i < given; ++i)
        name += pick(rng, kGivenChars, length(kGivenChars));
    return name;
}

// The deadline of a charge read in `readingDate`: the deadline day of the following month.
QString deadlineText(const QDate& readingDate) {
    const QDate next = readingDate.addMonths(1);
    return longDate(QDate(next.year(), next.month(), kDeadlineDay));
}

double round2(double value) {
    return std::round(value * 100.0) / 100.0;
}

QString number(double value) {
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

const QString kRule = QString(41, QLatin1Char('-')) + QStringLiteral("\r\n");

// One customer's two-year history, simulated reading by reading and payment by payment, so that
// the balance, the queue of unpaid charges, the settled point and the totals agree with the memos.
struct Customer {
    QString name, number, address, reader, remark, role;
    double share = 1, residentialPrice = 0, commercialPrice = 0;
    float minimumCharge = 0, monthlyLoss = 0;
    double previousValue = 0, currentValue = 0, settledValue = 0;
    // Dates are kept as QDate and QTime while simulating: a local QDateTime costs a time-zone
    // lookup each time one is made.
    QDate previousDate, currentDate, settledDate, lastPaymentDay;
    QTime lastPaymentTime;
    // A positive balance is owed, a negative one is credit. carried is the balance right after the
    // last payment, and balance stays equal to carried plus the charges queued since, to the cent.
    double balance = 0, carried = 0;
    // Newest first, with deadlines running in step. Six slots are enough because the schedule in
    // makeCustomer leaves at most three charges unpaid.
    std::array<double, 6> charges{};
    std::array<QString, 6> deadlines;
    int lossSinceSettled = 0;
    double paidThisYear = 0, residentialVolume = 0, commercialVolume = 0, lateFeesThisYear = 0;
    float paidInMonth = 0, lateFeeInMonth = 0;
    double paidOnDay = 0;
    float lateFeeOnDay = 0;
    QString readingRecord, paymentJournal;
};

void readMeter(Customer& c, SplitMix64& rng, int month, double usage) {
    const QDate date = kFirstReadingMonth.addMonths(month).addDays(rng.between(2, 11));
    const double volume = std::round(usage * rng.uniform(0.6, 1.4));
    // The two prices are blended by the residential share. A volume of 20 with a loss of 1, at
    // share 1 and price 2.6, is charged 21 * 2.6 = 54.60.
    const double price = c.share * c.residentialPrice + (1 - c.share) * c.commercialPrice;
    const double charge =
        std::max(round2((volume + c.monthlyLoss) * price), double(c.minimumCharge));
    const double before = c.balance;

    c.previousValue = c.currentValue;
    c.previousDate = c.currentDate;
    c.currentValue += volume;
    c.currentDate = date;
    c.lossSinceSettled += int(c.monthlyLoss);
    c.balance = round2(c.balance + charge);
    // Rotating the reversed range moves each entry one slot back and brings the oldest to slot 0,
    // where the new one overwrites it: 30, 20, 0, 0, 0, 0 ends as 41, 30, 20, 0, 0, 0.
    std::rotate(c.charges.rbegin(), c.charges.rbegin() + 1, c.charges.rend());
    std::rotate(c.deadlines.rbegin(), c.deadlines.rbegin() + 1, c.deadlines.rend());
    c.charges[0] = charge;
    c.deadlines[0] = deadlineText(date);
    if (date.year() == 2008) {
        c.residentialVolume += volume * c.share;
        c.commercialVolume += volume * (1 - c.share);
    }

    if (c.readingRecord.isEmpty())
        c.readingRecord = QStringLiteral("           以下是对 ") + c.name +
                          QStringLiteral(" 用户的抄表记录:\r\n\r\n");
    const bool owing = before >= -0.0000001;
    c.readingRecord += QStringLiteral("上次止码 ") + number(c.previousValue) +
                       QStringLiteral(" 本次止码 ") + number(c.currentValue) +
                       QStringLiteral(" 本期气费(含气损费)") + number(charge) +
                       QStringLiteral("元 抄表 ") + longDate(date) +
                       QStringLiteral(" 本次气费最后交费日") + c.deadlines[0] +
                       (owing ? QStringLiteral(" 抄表前用户结欠费") + number(before)
                              : QStringLiteral(" 抄表前用户预存费") + number(-before)) +
                       QStringLiteral("元\r\n");
}

// Settles the account at the latest reading: whatever the fee, the queue of charges is emptied and
// the remainder, owed or prepaid, is carried forward in the balance.
void pay(Customer& c, SplitMix64& rng) {
    const QDate day = c.currentDate.addDays(rng.between(3, 40));
    const QTime time(rng.between(8, 17), rng.between(0, 59), rng.between(0, 59));
    // Most pay the bill rounded up to the yuan, some leave a little owing, a few pay ahead;
    // nobody comes to pay nothing.
    const double owed = std::max(0.0, std::ceil(c.balance));
    // A balance of 87.30 makes 88 owed. Paying short at a factor of 0.6 gives floor(52.8) = 52 and
    // leaves 35.30 owing. Credit makes 0 owed, and without an advance payment the last case then
    // sets 50 or 100.
    double fee = owed;
    if (rng.chance(0.15))
        fee = std::floor(owed * rng.uniform(0.5, 0.95));
    else if (rng.chance(0.1))
        fee += 50 * rng.between(1, 4);
    if (fee < 1)
        fee = 50 * rng.between(1, 2);
    // One percent of the balance for each day of the month past the 20th: 80 owed and paid on the
    // 25th gives 80 * 0.01 * 5 = 4.00. The chance is drawn only on such days.
    const double lateFee = day.day() > kDeadlineDay && rng.chance(0.5)
                               ? round2(c.balance * 0.01 * (day.day() - kDeadlineDay))
                               : 0.0;
    const QString role = QString::fromUtf16(kRoles[rng.chance(0.7) ? 0 : rng.between(1, 2)]);

    const bool sameMonth = c.lastPaymentDay.isValid() && c.lastPaymentDay.year() == day.year() &&
                           c.lastPaymentDay.month() == day.month();
    c.paidInMonth = float(sameMonth ? c.paidInMonth + fee : fee);
    c.lateFeeInMonth = float(sameMonth ? c.lateFeeInMonth + lateFee : lateFee);
    c.paidOnDay = fee;
    c.lateFeeOnDay = float(lateFee);
    if (day.year() == 2008) {
        c.paidThisYear += fee;
        c.lateFeesThisYear += lateFee;
    }

    c.balance = round2(c.balance - fee);
    c.paymentJournal +=
        longDate(day) + QStringLiteral("交气费:") + number(fee) + QStringLiteral("元 滞纳金:") +
        number(lateFee) + QStringLiteral(" 气表数 ") + number(c.settledValue) +
        QStringLiteral("-") + number(c.currentValue) +
        (c.balance >= -0.0000001 ? QStringLiteral(" 本次交费后尚结欠") + number(c.balance)
                                 : QStringLiteral(" 本次交费后尚预存") + number(-c.balance)) +
        QStringLiteral("元 经办人:") + role + QStringLiteral("\r\n") + kRule;
    c.readingRecord += kRule;

    // These resets must follow the journal entry, which quotes the meter values the payment
    // covers, from the old settledValue to currentValue.
    c.carried = c.balance;
    c.charges.fill(0);
    c.deadlines.fill(QString());
    c.lossSinceSettled = 0;
    c.settledValue = c.currentValue;
    c.settledDate = c.currentDate;
    c.lastPaymentDay = day;
    c.lastPaymentTime = time;
    c.role = role;
}

Customer makeCustomer(SplitMix64& rng, const QString& group, int village, int groupNumber,
                      int inGroup) {
    Customer c;
    c.name = customerName(rng);
    // Two digits of village, two of group and three of place, each counted from 1: the 15th
    // customer in the third group of the first village is 0103015. The widths are minimums, so
    // larger numbers lengthen the text.
    c.number = QStringLiteral("%1%2%3")
                   .arg(village + 1, 2, 10, QLatin1Char('0'))
                   .arg(groupNumber + 1, 2, 10, QLatin1Char('0'))
                   .arg(inGroup + 1, 3, 10, QLatin1Char('0'));
    c.address = group + QString::number(inGroup + 1) + QStringLiteral("号");
    c.reader = QString::fromUtf16(kReaders[village % int(kReaders.size())]);
    if (rng.chance(0.1))
        c.remark = QString::fromUtf16(kRemarks[rng.below(int(kRemarks.size()))]);

    const double kind = rng.uniform(0, 1);
    c.share = kind < 0.85 ? 1.0 : kind < 0.95 ? 0.05 * rng.between(0, 20) : 0.0;
    c.residentialPrice = 2.5 + 0.1 * rng.between(0, 7);
    c.commercialPrice = 3.5 + 0.1 * rng.between(0, 10);
    c.minimumCharge = c.share >= 0.5 ? 10.0f : 50.0f;
    c.monthlyLoss = float(rng.between(0, 2));
    c.currentValue = c.settledValue = double(rng.between(0, 2000));
    const double usage = c.share * rng.uniform(8, 35) + (1 - c.share) * rng.uniform(80, 400);

    // The customer was added with a first reading the month before the history starts.
    c.currentDate = c.settledDate = kFirstReadingMonth.addMonths(-1);
    const bool skipsLastPayment = rng.chance(0.2);
    for (int month = 0; month < kReadings; ++month) {
        readMeter(c, rng, month, usage);
        // Payments follow every second reading, months 0 to 22, so the reading of month 23 is
        // always unpaid at the end. One customer in five skips month 22 and ends with three unpaid
        // charges, months 21 to 23. Month 0 is always paid, so each customer has a valid last
        // payment date.
        const bool paysNow = month % 2 == 0 && !(skipsLastPayment && month == kReadings - 2);
        if (paysNow)
            pay(c, rng);
    }
    return c;
}

// Slot 0 of the charges and deadlines goes to 本费计 and 最后交款日, slots 1 to 5 to the numbered fields.
// The volumes are rounded only here, so no rounding piles up over the months. The float id is
// exact for whole numbers up to 16,777,216.
FieldValues fieldValues(const Customer& c, int recordNumber) {
    using namespace ledger;
    return {
        {用户名称, c.name},
        {用户编号, c.number},
        {上次数, c.previousValue},
        {上次抄表日, QDateTime(c.previousDate, QTime(0, 0))},
        {本次表数, c.currentValue},
        {本次日, QDateTime(c.currentDate, QTime(0, 0))},
        {营占比, float(c.share)},
        {生价, float(c.residentialPrice)},
        {营价, float(c.commercialPrice)},
        {本费计, c.charges[0]},
        {上欠, c.carried},
        {用户欠费, c.balance},
        {备, c.paymentJournal},
        {管户员, c.reader},
        {备2, c.remark},
        {本年已交, c.paidThisYear},
        {照度, round2(c.residentialVolume)},
        {营度, round2(c.commercialVolume)},
        {已缴气费, c.paidInMonth},
        {上次交费日, QDateTime(c.lastPaymentDay, c.lastPaymentTime)},
        {经办员, c.role},
        {上次表数, c.settledValue},
        {缴滞纳金, c.lateFeeInMonth},
        {最后交款日, c.deadlines[0]},
        {累交滞纳金, float(c.lateFeesThisYear)},
        {上一气费, c.charges[1]},
        {上二气费, c.charges[2]},
        {气损, c.lossSinceSettled},
        {最后交款日一, c.deadlines[1]},
        {最后交款日二, c.deadlines[2]},
        {用户地址, c.address},
        {上三气费, c.charges[3]},
        {上四气费, c.charges[4]},
        {上五气费, c.charges[5]},
        {最后交款日三, c.deadlines[3]},
        {最后交款日四, c.deadlines[4]},
        {最后交款日五, c.deadlines[5]},
        {分月止码, c.readingRecord},
        {已交气费, c.paidOnDay},
        {交滞纳金, c.lateFeeOnDay},
        {id, float(recordNumber)},
        {月最低消费, c.minimumCharge},
        {费起月, QDateTime(c.settledDate, QTime(0, 0))},
        {月气损, c.monthlyLoss},
    };
}

} // namespace

QStringList villageGroupNames(int groups) {
    const int stems = length(kVillageStems) / 2;
    const int groupsPerVillage = length(kNumerals);
    QStringList names;
    for (int i = 0; i < groups; ++i) {
        // For i = 235, village 23 is stem 3 in round 1, which gives 前进二村六组. The stems repeat after
        // 20 villages, that is 200 groups, and from round 10 on digits replace the numeral, as in
        // 东风11村.
        const int village = i / groupsPerVillage;
        const int stem = village % stems;
        const int round = village / stems; // past the stems: "东风二村", "东风三村", …
        QString name = QString::fromUtf16(kVillageStems + 2 * stem, 2);
        if (round > 0 && round < groupsPerVillage)
            name += QChar(kNumerals[round]);
        else if (round > 0)
            name += QString::number(round + 1);
        name +=
            QStringLiteral("村") + QChar(kNumerals[i % groupsPerVillage]) + QStringLiteral("组");
        names << name;
    }
    return names;
}

// With no customers the loop, and with it the division by their number, never runs, and the empty
// step is committed.
bool generateLedger(const QString& kvrPath, int customers, int villageGroups, quint64 seed) {
    if (customers < 0 || villageGroups < 1)
        return false;
    if (!TableEngine::create(kvrPath, ledgerFields()))
        return false;
    TableEngine engine;
    const QString alias = QStringLiteral("synthetic");
    if (!engine.open(kvrPath, alias))
        return false;
    if (!engine.beginStep()) {
        engine.close(alias);
        return false;
    }

    const QStringList groups = villageGroupNames(villageGroups);
    const int groupsPerVillage = length(kNumerals);
    SplitMix64 rng(seed);
    for (int i = 0; i < customers; ++i) {
        // Contiguous runs: the stored order is the reading walk, group after group.
        const int group = int(qint64(i) * villageGroups / customers);
        // The group's first customer index, group * customers / villageGroups rounded up, so that
        // places count from 0. Ten customers in three groups start at 0, 4 and 7, just where the
        // division above moves on to the next group. Both products are taken in 64 bits because
        // they can pass the range of int.
        const int groupStart = int((qint64(group) * customers + villageGroups - 1) / villageGroups);
        const Customer c = makeCustomer(rng, groups[group], group / groupsPerVillage,
                                        group % groupsPerVillage, i - groupStart);
        if (!engine.append(fieldValues(c, i + 1))) {
            engine.rollbackStep();
            engine.close(alias);
            return false;
        }
    }
    const bool committed = engine.commitStep();
    engine.close(alias);
    return committed;
}

} // namespace vt::bench
