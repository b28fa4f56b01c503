#include "store/select_copy.h"

#include "platform/gbk_encoder.h"
#include "store/field_codec.h"
#include "store/record_identity.h"

#include <algorithm>

namespace vt::store {

namespace {

constexpr char kConditionFunction[] = "vt_copy_keeps";
constexpr char kKeyFunction[] = "vt_copy_gbk";

// The condition, called by SQLite with the declared fields of a record as its arguments.
struct ConditionCall {
    OpenTable& table;
    const RecordCondition& condition;
    QList<int> argumentOf; // by field position: its argument (0 for a memo), -1 = not readable
    bool misread = false;
};

// A record as the condition function gets it: argument 0 its row id, then the plain fields it may
// read; the memos it may read are read by row id.
class ArgumentView : public RecordView {
public:
    ArgumentView(ConditionCall& call, sqlite3_value** arguments)
        : call_(call), arguments_(arguments) {}

    QVariant value(int position) const override {
        if (!readable(position))
            return {};
        if (call_.table.typeAt(position) == FieldType::Memo)
            return memo(position);
        return decodeValue(arguments_[call_.argumentOf.at(position)], call_.table.typeAt(position));
    }
    QVariant value(const QString& fieldName) const override {
        return value(call_.table.positions.value(fieldName, 0));
    }
    QString memo(int position) const override {
        if (!readable(position) || call_.table.typeAt(position) != FieldType::Memo)
            return {};
        return call_.table.memoText(sqlite3_value_int64(arguments_[0]), position);
    }

private:
    bool readable(int position) const {
        if (!call_.table.validPosition(position))
            return false;
        if (call_.argumentOf.at(position) >= 0)
            return true;
        if (!call_.misread)
            qWarning("a copy's condition read the field %s it did not declare",
                     qUtf8Printable(call_.table.fields.at(position - 1).name));
        call_.misread = true;
        return false;
    }

    ConditionCall& call_;
    sqlite3_value** arguments_;
};

void callCondition(sqlite3_context* context, int, sqlite3_value** arguments) {
    auto* call = static_cast<ConditionCall*>(sqlite3_user_data(context));
    const bool keep = call->condition(ArgumentView(*call, arguments));
    if (call->misread)
        sqlite3_result_error(context, "undeclared field", -1);
    else
        sqlite3_result_int(context, keep ? 1 : 0);
}

// The sort key of a text: its GB18030 bytes (an unset text sorts as the empty one).
void makeKey(sqlite3_context* context, int, sqlite3_value** arguments) {
    auto* encoder = static_cast<GbkEncoder*>(sqlite3_user_data(context));
    QByteArray key;
    if (sqlite3_value_type(arguments[0]) != SQLITE_NULL) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(arguments[0]));
        encoder->append(key, QString::fromUtf8(text, sqlite3_value_bytes(arguments[0])));
    }
    sqlite3_result_blob(context, key.constData(), int(key.size()), SQLITE_TRANSIENT);
}

// An SQL function of the source's connection for as long as this lives.
class RegisteredFunction {
public:
    RegisteredFunction(sqlite3* db, const char* name, int arguments, void* data,
                       void (*function)(sqlite3_context*, int, sqlite3_value**))
        : db_(db), name_(name), arguments_(arguments) {
        ok_ = sqlite3_create_function_v2(db, name, arguments, SQLITE_UTF8, data, function, nullptr,
                                         nullptr, nullptr) == SQLITE_OK;
    }
    // Every statement of the connection is reset or finalized by then (the copy's own are gone,
    // the table's cached ones are reset after each use), which SQLite needs to drop a function.
    ~RegisteredFunction() {
        if (ok_ && sqlite3_create_function_v2(db_, name_, arguments_, SQLITE_UTF8, nullptr, nullptr,
                                              nullptr, nullptr, nullptr) != SQLITE_OK)
            qWarning("the copy's SQL function %s stays registered", name_);
    }
    RegisteredFunction(const RegisteredFunction&) = delete;
    RegisteredFunction& operator=(const RegisteredFunction&) = delete;
    bool isValid() const { return ok_; }

private:
    sqlite3* db_;
    const char* name_;
    int arguments_;
    bool ok_ = false;
};

QByteArray column(int position) {
    return 'c' + QByteArray::number(position);
}

// The fields the condition may read: the copied ones and the declared ones; empty with `unknown`
// set when a declared one is not a field.
QList<int> readablePositions(const OpenTable& source, const QList<int>& copied,
                             const SelectCopy& copy, bool* unknown) {
    QList<int> readable = copied;
    for (const QString& name : *copy.conditionFields) {
        const int position = source.positions.value(name, 0);
        if (position == 0) {
            *unknown = true;
            return {};
        }
        if (!readable.contains(position))
            readable.append(position);
    }
    return readable;
}

} // namespace

bool copiesIdentities(const OpenTable& table, const QList<int>& positions) {
    if (!table.hasIdentities || positions.size() != table.fields.size())
        return false;
    for (int i = 0; i < positions.size(); ++i) {
        if (positions.at(i) != i + 1)
            return false;
    }
    return true;
}

std::optional<bool> copyBySelect(OpenTable& source, const QString& kvrPath,
                                 const QList<int>& positions, const SelectCopy& copy,
                                 BuildUse use) {
    const bool sorted = !copy.textKeys.isEmpty();
    if (!std::is_sorted(source.rids.cbegin(), source.rids.cend()) ||
        (copy.condition && !copy.conditionFields) || source.db.inTransaction())
        return std::nullopt;
    for (int key : copy.textKeys) {
        if (source.typeAt(key) != FieldType::Text)
            return std::nullopt;
    }
    bool unknown = false;
    const QList<int> readable =
        copy.condition ? readablePositions(source, positions, copy, &unknown) : QList<int>();
    if (unknown)
        return false;

    // The plain fields in one statement, then each memo field in one of its own. A sorted copy
    // numbers its records anew, so it takes no memos (its memos could not follow by row id).
    QByteArray targetColumns = sorted ? "" : "rid", sourceColumns = sorted ? "" : "rid";
    QList<std::pair<int, int>> memos; // target position, source position
    FieldList fields;
    for (int i = 0; i < positions.size(); ++i) {
        const int position = positions.at(i);
        fields.append(source.fields.at(position - 1));
        if (source.typeAt(position) == FieldType::Memo) {
            if (sorted)
                return std::nullopt;
            memos.append({i + 1, position});
            continue;
        }
        targetColumns += (targetColumns.isEmpty() ? "" : ", ") + column(i + 1);
        sourceColumns += (sourceColumns.isEmpty() ? "" : ", ") + column(position);
    }
    const bool identities = copiesIdentities(source, positions);
    if (identities) {
        for (QByteArray* columns : {&targetColumns, &sourceColumns})
            *columns += (columns->isEmpty() ? "" : ", ") + QByteArray(kIdentityColumn);
    }

    QByteArray where = "WHERE del = 0";
    ConditionCall call{source, copy.condition, QList<int>(source.fields.size() + 1, -1)};
    int argumentCount = 1;
    if (copy.condition) {
        QByteArray arguments = "rid";
        for (int position : readable) {
            if (source.typeAt(position) == FieldType::Memo) {
                call.argumentOf[position] = 0;
                continue;
            }
            call.argumentOf[position] = argumentCount++;
            arguments += ", " + column(position);
        }
        where += " AND " + QByteArray(kConditionFunction) + '(' + arguments + ')';
    }
    QByteArray order = " ORDER BY ";
    for (int key : copy.textKeys)
        order += QByteArray(kKeyFunction) + '(' + column(key) + "), ";
    order += "rid";

    const QByteArray build(kBuildSchema), buildMemo(kBuildMemoSchema);
    const QByteArray copyRecords = "INSERT INTO " + build + ".records(" + targetColumns +
                                   ") SELECT " + sourceColumns + " FROM main.records " + where +
                                   order;
    const QByteArray copyMemo = "INSERT INTO " + buildMemo +
                                ".memos(rid, position, body) SELECT m.rid, ?1, m.body "
                                "FROM memo.memos AS m JOIN " +
                                build +
                                ".records AS r ON r.rid = m.rid "
                                "WHERE m.position = ?2 AND m.body <> '' ORDER BY m.rid";

    source.resetCursor();
    GbkEncoder encoder;
    RegisteredFunction condition(source.db.get(), kConditionFunction, argumentCount, &call,
                                 callCondition);
    RegisteredFunction key(source.db.get(), kKeyFunction, 1, &encoder, makeKey);
    if (!condition.isValid() || !key.isValid())
        return false;
    return buildPairThrough(
        source.db, kvrPath, fields,
        [&](Connection& connection) {
            if ((identities && !addIdentityColumn(connection, kBuildSchema)) ||
                !Statement(connection.get(), copyRecords).run() || call.misread)
                return false;
            Statement memo(connection.get(), copyMemo);
            for (const auto& [target, from] : memos) {
                if (!memo.bindInt(1, target) || !memo.bindInt(2, from) || !memo.run())
                    return false;
            }
            return true;
        },
        use);
}

} // namespace vt::store
