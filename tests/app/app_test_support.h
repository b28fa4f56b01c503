#pragma once

// What the tests of the start, the login and the commands share: the program-folder fixture and
// the headers its users read.
#include "platform/cipher.h"
#include "platform/files.h"
#include "session/session.h"
#include "store/customer_ledger.h"
#include "store/passwords.h"
#include "store/table_test_support.h"
#include "store/users_table.h"
#include "support/program_folder.h"
#include "support/temp_folder.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QVariant>
#include <gtest/gtest.h>
