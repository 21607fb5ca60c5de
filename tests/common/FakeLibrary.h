// The fake device-link library bound as the program's library, for the tests that script it.
#pragma once

#include "app/online/DeviceLinkApi.h"
#include "tests/fakelink/FakeLinkControl.h"
#include "tests/fakelink/FakeProgramDir.h"

#include <QString>
#include <gtest/gtest.h>

// Loads the copy `name` of the fake from `fakes` as the program's library and binds `fake` to it,
// with its script reset. `DllLoaded` is the caller's: not every test has the program see it.
inline ::testing::AssertionResult LoadFakeLibrary(const TFakeProgramDir& fakes,
                                                  TFakeLinkControl& fake, const QString& name) {
    const TBindResult bound = DeviceLinkApi().Load(fakes.LibraryPath(name), name);
    if (!bound.Ok())
        return ::testing::AssertionFailure()
               << "the fake " << name.toStdString() << " is not bound: " << bound.Result << " "
               << bound.LoaderError.toStdString() << bound.MissingName.toStdString();
    if (!fake.Bind(DeviceLinkApi().LibraryHandle()))
        return ::testing::AssertionFailure() << "the fake lacks its control functions";
    fake.Reset();
    return ::testing::AssertionSuccess();
}
