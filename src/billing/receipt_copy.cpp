/*
 * Turns the values of a handed-out receipt into a JSON text and later lays the same receipt out
 * again from that text. The two receiptStub overloads write the text, keepReceiptStubs hands it to
 * the session's stub store, and receiptCopy fetches it back by the record's identity and journal.
 * layOutCopy is the reading half, shared by receiptCopy and receiptCopySheet, and picks the
 * counter or the batch layout by the text's "kind". The keys are therefore spelled twice, once for
 * writing and once for reading, and have to change together.
 */
#include "billing/receipt_copy.h"

#include "session/session.h"
#include "store/customer_ledger.h"
#include "store/payment_journal.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace vt {

namespace {

// The stub's text: a JSON object, its "kind" telling the two receipts apart.
constexpr auto kCounter = u"counter";
// Both words stand in stubs already kept, so changing one would leave those stubs with no matching
// branch in layOutCopy.
constexpr auto kBatch = u"batch";

// An invalid date-time is written as an empty string, which StubReader::dateTime turns back into
// an invalid one. Milliseconds are kept.
QString dateTimeText(const QDateTime& t) {
    return t.isValid() ? t.toString(Qt::ISODateWithMs) : QString();
}

// Money goes in as whole fen, so 12.34 yuan is stored as 1234 and no decimal fraction is involved.
// The float members are widened to double, which loses nothing.
QJsonObject billRecordObject(const BillRecord& r) {
    return {{QStringLiteral("name"), r.name},
            {QStringLiteral("number"), r.number},
            {QStringLiteral("address"), r.address},
            {QStringLiteral("settledReading"), r.settledReading},
            {QStringLiteral("latestReading"), r.latestReading},
            {QStringLiteral("share"), double(r.share)},
            {QStringLiteral("residentialPrice"), double(r.residentialPrice)},
            {QStringLiteral("commercialPrice"), double(r.commercialPrice)},
            {QStringLiteral("monthlyMinimum"), r.monthlyMinimum.fen()},
            {QStringLiteral("gasLoss"), r.gasLoss},
            {QStringLiteral("periodStart"), dateTimeText(r.periodStart)},
            {QStringLiteral("latestDate"), dateTimeText(r.latestDate)}};
}

// Reads a stub's object strictly: a member missing or of another type makes the stub unreadable.
class StubReader {
public:
    explicit StubReader(QJsonObject object) : object_(std::move(object)) {}
    bool ok() const { return ok_; }

    QString text(QStringView key) { return value(key, QJsonValue::String).toString(); }
    double number(QStringView key) { return value(key, QJsonValue::Double).toDouble(); }
    bool flag(QStringView key) { return value(key, QJsonValue::Bool).toBool(); }
    // JSON has a single number type, so the fen come back through a double, which holds whole
    // numbers exactly up to 2^53.
    Fen fen(QStringView key) { return Fen::fromFen(qint64(number(key))); }
    QDate date(QStringView key) { return QDate::fromString(text(key), Qt::ISODate); }
    QDateTime dateTime(QStringView key) {
        const QString t = text(key);
        return t.isEmpty() ? QDateTime() : QDateTime::fromString(t, Qt::ISODateWithMs);
    }
    // The nested reader works on its own object and starts with this reader's state, so a key that
    // is absent here already marks both as failed.
    StubReader object(QStringView key) {
        StubReader inner(value(key, QJsonValue::Object).toObject());
        inner.ok_ = ok_;
        return inner;
    }
    void take(const StubReader& inner) { ok_ = ok_ && inner.ok_; }

private:
    // A missing key yields an undefined value, whose type matches none of those asked for. The
    // caller still gets an empty string, zero or false and can read on, so ok() needs asking only
    // once, after the last member.
    QJsonValue value(QStringView key, QJsonValue::Type type) {
        const QJsonValue v = object_.value(key);
        if (v.type() != type)
            ok_ = false;
        return v;
    }

    QJsonObject object_;
    bool ok_ = true;
};

BillRecord readBillRecordObject(StubReader r) {
    BillRecord b;
    b.name = r.text(u"name");
    b.number = r.text(u"number");
    b.address = r.text(u"address");
    b.settledReading = r.number(u"settledReading");
    b.latestReading = r.number(u"latestReading");
    // These were floats before they were widened for the JSON, so narrowing them again gives back
    // the same values.
    b.share = float(r.number(u"share"));
    b.residentialPrice = float(r.number(u"residentialPrice"));
    b.commercialPrice = float(r.number(u"commercialPrice"));
    b.monthlyMinimum = r.fen(u"monthlyMinimum");
    b.gasLoss = int(r.number(u"gasLoss"));
    b.periodStart = r.dateTime(u"periodStart");
    b.latestDate = r.dateTime(u"latestDate");
    return b;
}

QString jsonText(const QJsonObject& object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// The laid-out copy and the log's words for it.
struct Copy {
    Sheet sheet;
    QString logWords;
};

// Both callers need the same parsing, but only receiptCopy uses the log words, so they travel
// beside the sheet. Text that is no JSON object, or whose kind is neither of the two known ones,
// gives nullopt.
std::optional<Copy> layOutCopy(const QString& stubText) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(stubText.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    StubReader r(document.object());
    const QString kind = r.text(u"kind");
    StubReader record = r.object(u"record");
    const BillRecord bill = readBillRecordObject(record);
    r.take(record);
    if (kind == kCounter) {
        ReceiptValues v;
        // The stub holds no copy mark, because it is made from the values of the original receipt.
        // The mark is set here, on reading.
        v.copy = true;
        v.record = bill;
        v.receiptNumber = r.text(u"receiptNumber");
        v.enteredInCashBox = r.flag(u"enteredInCashBox");
        v.arrearsBefore = r.fen(u"arrearsBefore");
        v.balanceBefore = r.fen(u"balanceBefore");
        v.balanceAfter = r.fen(u"balanceAfter");
        v.feeText = r.text(u"feeText");
        v.fee = r.fen(u"fee");
        v.lateFee = r.fen(u"lateFee");
        v.today = r.date(u"today");
        // A stub without `fee`, for example, has left a zero in `v.fee` by now and ends here
        // instead of being laid out with that zero.
        if (!r.ok())
            return std::nullopt;
        return Copy{receiptSheet(v), QStringLiteral("补打票据副本,收据编号") + v.receiptNumber};
    }
    if (kind == kBatch) {
        BatchReceiptValues v;
        v.copy = true;
        v.record = bill;
        v.arrearsBefore = r.fen(u"arrearsBefore");
        v.balanceBefore = r.fen(u"balanceBefore");
        v.paid = r.fen(u"paid");
        v.lateFee = r.fen(u"lateFee");
        v.today = r.date(u"today");
        if (!r.ok())
            return std::nullopt;
        // Batch values hold no receipt number, so the log words name the batch settlement instead.
        return Copy{batchReceiptSheet(v), QStringLiteral("补打票据副本(批量结算)")};
    }
    return std::nullopt;
}

} // namespace

// The identity and the journal entry stay outside the JSON, because the store looks a stub up by
// them. Each key written here is one that layOutCopy demands for this kind, so dropping or
// renaming one makes new stubs unreadable.
ReceiptStub receiptStub(qint64 identity, const QString& journalEntry, const ReceiptValues& v) {
    const QJsonObject object{{QStringLiteral("kind"), QString::fromUtf16(kCounter)},
                             {QStringLiteral("record"), billRecordObject(v.record)},
                             {QStringLiteral("receiptNumber"), v.receiptNumber},
                             {QStringLiteral("enteredInCashBox"), v.enteredInCashBox},
                             {QStringLiteral("arrearsBefore"), v.arrearsBefore.fen()},
                             {QStringLiteral("balanceBefore"), v.balanceBefore.fen()},
                             {QStringLiteral("balanceAfter"), v.balanceAfter.fen()},
                             {QStringLiteral("feeText"), v.feeText},
                             {QStringLiteral("fee"), v.fee.fen()},
                             {QStringLiteral("lateFee"), v.lateFee.fen()},
                             {QStringLiteral("today"), v.today.toString(Qt::ISODate)}};
    return {identity, journalEntry, jsonText(object)};
}

// The batch receipt has its own shorter set of members, with `paid` where the counter receipt has
// `fee`. A stub of one kind cannot be read as the other.
ReceiptStub receiptStub(qint64 identity, const QString& journalEntry, const BatchReceiptValues& v) {
    const QJsonObject object{{QStringLiteral("kind"), QString::fromUtf16(kBatch)},
                             {QStringLiteral("record"), billRecordObject(v.record)},
                             {QStringLiteral("arrearsBefore"), v.arrearsBefore.fen()},
                             {QStringLiteral("balanceBefore"), v.balanceBefore.fen()},
                             {QStringLiteral("paid"), v.paid.fen()},
                             {QStringLiteral("lateFee"), v.lateFee.fen()},
                             {QStringLiteral("today"), v.today.toString(Qt::ISODate)}};
    return {identity, journalEntry, jsonText(object)};
}

// An empty list counts as kept and never reaches the store, so a caller with nothing to keep gets
// true.
bool keepReceiptStubs(Session& session, const QList<ReceiptStub>& stubs) {
    return stubs.isEmpty() || session.receiptStubs.keep(session.file(kReceiptStubFile), stubs);
}

std::optional<Sheet> receiptCopySheet(const QString& stubText) {
    if (std::optional<Copy> copy = layOutCopy(stubText))
        return copy->sheet;
    return std::nullopt;
}

// The checks run from the record to the journal to the stub, and each refusal informs the clerk
// before returning. `outcome` starts as NoCustomer, which is why the first return sets no result.
ReceiptCopyOutcome receiptCopy(Session& session, const LedgerRecord& record, Dialogs& dialogs,
                               const Clock& clock) {
    using Result = ReceiptCopyOutcome::Result;
    ReceiptCopyOutcome outcome;
    TableEngine& engine = session.engine;
    // This has to come first: the journal, the identity and the name below are all read from the
    // engine's current record.
    if (!standOn(engine, record)) {
        dialogs.inform(QString::fromUtf16(kReceiptCopyNoCustomer));
        return outcome;
    }
    const QString journal = engine.readMemo(ledger::备);
    if (journalPayments(journal).isEmpty()) {
        dialogs.inform(QString::fromUtf16(kReceiptCopyNoPayment));
        outcome.result = Result::NoPayment;
        return outcome;
    }
    const std::optional<ReceiptStub> stub =
        session.receiptStubs.stubOf(session.file(kReceiptStubFile), engine.identity(), journal);
    // A stub that is found but cannot be laid out is treated like one that was never kept, and the
    // clerk gets the same message.
    const std::optional<Copy> copy = stub ? layOutCopy(stub->receipt) : std::nullopt;
    if (!copy) {
        dialogs.inform(QString::fromUtf16(kReceiptCopyNoStub));
        outcome.result = Result::NoStub;
        return outcome;
    }
    // Logged only once the sheet exists, so a refused request leaves no line in the log.
    appendLog(session,
              QStringLiteral("用户") + engine.read(ledger::用户名称).toString() + copy->logWords,
              clock.now());
    outcome.result = Result::LaidOut;
    outcome.copy = copy->sheet;
    return outcome;
}

} // namespace vt
