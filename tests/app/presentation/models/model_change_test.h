#pragma once

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace ostrel {

// A fixture for list models that apply changes row by row: the model, a
// tester that checks every signal against the model contract, and spies
// counting each kind of change.
template <typename Model> class ModelChangeTest : public ::testing::Test {
protected:
    Model model;
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
    QSignalSpy resets{&model, &QAbstractItemModel::modelReset};
    QSignalSpy inserts{&model, &QAbstractItemModel::rowsInserted};
    QSignalSpy removes{&model, &QAbstractItemModel::rowsRemoved};
    QSignalSpy moves{&model, &QAbstractItemModel::rowsMoved};
    QSignalSpy changes{&model, &QAbstractItemModel::dataChanged};

    // Forgets the counts so far; resets too unless told to keep them.
    void clearSpies(bool includingResets = true) {
        for (QSignalSpy *spy : {&inserts, &removes, &moves, &changes})
            spy->clear();
        if (includingResets)
            resets.clear();
    }
};

} // namespace ostrel
