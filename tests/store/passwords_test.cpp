/*
 * Checks that hashPassword and passwordMatches agree: a password matches its own stored hash and
 * not the other texts tried. The empty password is a special case, stored as an empty value
 * instead of a hash.
 */
#include "store/passwords.h"

#include <QList>
#include <gtest/gtest.h>

namespace vt {
namespace {

TEST(Passwords, EmptyPasswordIsStoredEmptyAndMatchesOnlyEmpty) {
    EXPECT_TRUE(hashPassword(QString()).isEmpty());
    EXPECT_TRUE(passwordMatches(QByteArray(), QString()));
    EXPECT_FALSE(passwordMatches(QByteArray(), QStringLiteral("0")));
    EXPECT_FALSE(passwordMatches(QByteArray(), QStringLiteral(" ")));
}

TEST(Passwords, StoredHashMatchesOnlyItsPassword) {
    struct Case {
        QString password;
        QList<QString> others; // texts that must not match
    };
    const Case cases[] = {
        {QStringLiteral("5826"),
         {QStringLiteral("5827"), QStringLiteral("58260"), QStringLiteral("5826 "), QString()}},
        {QStringLiteral("管理员口令"),
         {QStringLiteral("管理员口"), QStringLiteral("管理员口令令"), QStringLiteral("Admin")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.password.toStdString());
        const QByteArray stored = hashPassword(c.password);
        // The stored text names its own algorithm in front, so a change of algorithm shows up
        // here.
        EXPECT_TRUE(stored.startsWith("$argon2id$"));
        EXPECT_LE(stored.size(), 128);
        EXPECT_FALSE(stored.contains(c.password.toUtf8()));
        EXPECT_TRUE(passwordMatches(stored, c.password));
        for (const QString& other : c.others)
            EXPECT_FALSE(passwordMatches(stored, other)) << other.toStdString();
    }
}

TEST(Passwords, EachHashIsSaltedAndPlainTextIsNeverAccepted) {
    const QString password = QStringLiteral("abc");
    const QByteArray first = hashPassword(password);
    // A fresh salt makes two hashes of one password differ, so stored values cannot be compared
    // with each other; checking has to go through passwordMatches.
    EXPECT_NE(first, hashPassword(password));
    // a stored value that is the text itself, or damaged, matches nothing
    EXPECT_FALSE(passwordMatches(QByteArrayLiteral("abc"), password));
    QByteArray damaged = first;
    // The choice between A and B makes sure the character really changes. The last character of
    // unpadded Base64 can carry unused bits, while the one before it counts in full.
    damaged[damaged.size() - 2] = damaged[damaged.size() - 2] == 'A' ? 'B' : 'A';
    EXPECT_FALSE(passwordMatches(damaged, password));
    EXPECT_FALSE(passwordMatches(first.left(first.size() - 5), password));
}

} // namespace
} // namespace vt
