// The keyboard as the direct console input service gives it: at once, a byte or -1, in order;
// extended keys as 0 and their scan code.
#include <gtest/gtest.h>

#include <vector>

#include "dos/console.h"
#include "host_test_support.h"
#include "machine.h"
#include "platform/dos.h"

namespace {

std::vector<int> read_all() {
    std::vector<int> bytes;
    for (int b; (b = direct_console_input()) != -1;) bytes.push_back(b);
    return bytes;
}

TEST(Keyboard, NoKeyIsMinusOne) {
    host_test::start_machine_with("");
    EXPECT_EQ(direct_console_input(), -1);
    EXPECT_EQ(direct_console_input(), -1);
    machine::stop_machine();
}

TEST(Keyboard, KeysComeInOrderWithExtendedKeysAsTwoBytes) {
    host_test::start_machine_with("");
    machine::console::push_key('a');
    machine::console::push_extended_key(72);
    machine::console::push_key(27);
    machine::console::push_extended_key(68);
    machine::console::push_key(255);
    EXPECT_EQ(read_all(), (std::vector<int>{'a', 0, 72, 27, 0, 68, 255}));
    EXPECT_EQ(direct_console_input(), -1);
    machine::stop_machine();
}

TEST(Keyboard, StartingTheMachineEmptiesTheQueue) {
    host_test::start_machine_with("");
    machine::console::push_key(13);
    host_test::start_machine_with("");
    EXPECT_EQ(direct_console_input(), -1);
    machine::stop_machine();
}

}  // namespace
