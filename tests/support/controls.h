#pragma once

#include <gtest/gtest.h>

#include <QObject>
#include <QString>

namespace pelikon::test {

// A window's control found by its object name, as assistive technology finds it; windows keep
// their controls private. A missing control fails the test where it is asked for.
template <typename Control>
Control* control(const QObject& window, const char* name) {
    auto* found = window.findChild<Control*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << "no control " << name << " in " << qPrintable(window.objectName());
    return found;
}

}  // namespace pelikon::test
