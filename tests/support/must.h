#pragma once

namespace vt::test {

// A step of a test's setting up that must work (opening a table, making it current, writing a
// fixture record): when it does not, the test program ends with the place, instead of a test
// going on with a fixture that is not there.
void mustHold(bool done, const char* file, int line);

} // namespace vt::test

#define must(step) ::vt::test::mustHold((step), __FILE__, __LINE__)
