/*
 * Checks how the notification center delivers: in registration order, by message name, and with
 * observers changing the list from inside a callback. The center is a shared singleton and the
 * callbacks capture locals by reference, so each test must leave none of its observers registered
 * when it returns. The addresses of local ints serve as observer identities.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stage/autorelease_pool.h"
#include "stage/notification_center.h"
#include "stage/string_object.h"

namespace {

TEST(NotificationCenter, DeliversInRegistrationOrderWithTheObject) {
    auto& center = stage::NotificationCenter::getInstance();
    int a = 0, b = 0;
    std::vector<std::string> heard;
    center.addObserver(
        &a,
        [&](stage::Ref* o) {
            heard.push_back("a:" + static_cast<stage::StringObject*>(o)->getString());
        },
        "msg");
    center.addObserver(
        &b, [&](stage::Ref*) { heard.push_back("b"); }, "msg");
    center.addObserver(
        &b, [&](stage::Ref*) { heard.push_back("other"); }, "other");
    center.postNotification("msg", stage::StringObject::create("x"));
    EXPECT_EQ(heard, (std::vector<std::string>{"a:x", "b"}));
    // Removal by owner covers all names at once, so b's "msg" and "other" entries both go.
    center.removeAllObservers(&a);
    center.removeAllObservers(&b);
    stage::AutoreleasePool::getInstance().drain();
}

TEST(NotificationCenter, RemovalDuringDeliveryIsSafeAndTakesEffectAtOnce) {
    auto& center = stage::NotificationCenter::getInstance();
    int a = 0, b = 0, c = 0;
    std::vector<std::string> heard;
    center.addObserver(
        &a,
        [&](stage::Ref*) {
            heard.push_back("a");
            center.removeObserver(&a, "msg");  // itself
            center.removeObserver(&b, "msg");  // one still to come
            center.addObserver(
                &c, [&](stage::Ref*) { heard.push_back("c"); }, "msg");  // hears the next one
        },
        "msg");
    center.addObserver(
        &b, [&](stage::Ref*) { heard.push_back("b"); }, "msg");
    center.postNotification("msg");
    // b was registered before the post but removed ahead of its turn, and c, added during
    // delivery, must wait for the next post.
    EXPECT_EQ(heard, (std::vector<std::string>{"a"}));
    center.postNotification("msg");
    EXPECT_EQ(heard, (std::vector<std::string>{"a", "c"}));
    center.removeAllObservers(&c);
    EXPECT_EQ(center.observerCount("msg"), 0u);
}

}  // namespace
