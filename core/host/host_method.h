#pragma once

#include <cstdint>
#include <string>
#include <tuple>
#include <type_traits>

#include "stage/jni_helper.h"

// One static method of the host's bridge class, typed by its contract row.
// Every call looks the class and the method up again (nothing is cached), so a
// host that lacks the method, or whose method throws, gives the row's default.

// The default of a void method: there is nothing to give.
struct NoResult {};
inline constexpr NoResult kNoResult{};
// A method without a default: its caller reports the failure itself, so it
// can only be tried.
struct FailsToCaller {};
inline constexpr FailsToCaller kFailsToCaller{};

inline constexpr const char* kHostBridgeClass = "com/vantorel/jni/HostBridge";

template <class Fn, class Default>
class HostMethod;

template <class R, class... P, class Default>
class HostMethod<R(P...), Default> {
public:
    using Result = R;
    using Arguments = std::tuple<P...>;
    static constexpr bool kHasDefault = !std::is_same_v<Default, FailsToCaller>;

    constexpr HostMethod(const char* name, const char* signature, Default fallback)
        : name_(name), signature_(signature), fallback_(fallback) {}

    const char* name() const { return name_; }
    const char* signature() const { return signature_; }

    // The host's answer, or the default when the call could not be made. A
    // void method says whether the host took the call.
    std::conditional_t<std::is_void_v<R>, bool, R> operator()(const P&... args) const {
        static_assert(kHasDefault, "a method without a default must be tried: use tryCall");
        if constexpr (std::is_void_v<R>) {
            return stage::JniHelper::callStaticVoidMethod(kHostBridgeClass, name_, signature_,
                                                          args...);
        } else if constexpr (std::is_same_v<R, std::string>) {
            return stage::JniHelper::callStaticStringMethod(
                std::string(fallback_), kHostBridgeClass, name_, signature_, args...);
        } else if constexpr (std::is_same_v<R, bool>) {
            return stage::JniHelper::callStaticBooleanMethod(fallback_, kHostBridgeClass, name_,
                                                             signature_, args...);
        } else if constexpr (std::is_same_v<R, int>) {
            return stage::JniHelper::callStaticIntMethod(fallback_, kHostBridgeClass, name_,
                                                         signature_, args...);
        } else {
            static_assert(std::is_same_v<R, std::int64_t>, "a result the host contract lacks");
            return stage::JniHelper::callStaticLongMethod(fallback_, kHostBridgeClass, name_,
                                                          signature_, args...);
        }
    }

    // True, with the host's answer in `out`, when the host took the call.
    template <class Out = R>
    [[nodiscard]] bool tryCall(std::enable_if_t<!std::is_void_v<Out>, Out>& out,
                               const P&... args) const {
        if constexpr (std::is_same_v<R, std::int64_t>) {
            return stage::JniHelper::tryCallStaticLongMethod(out, kHostBridgeClass, name_,
                                                             signature_, args...);
        } else if constexpr (std::is_same_v<R, int>) {
            return stage::JniHelper::tryCallStaticIntMethod(out, kHostBridgeClass, name_,
                                                            signature_, args...);
        } else {
            static_assert(std::is_same_v<R, std::string>, "no try call for this result");
            return stage::JniHelper::tryCallStaticStringMethod(out, kHostBridgeClass, name_,
                                                               signature_, args...);
        }
    }

    // The default as the result type (only for methods that have one).
    template <class Out = R>
    std::enable_if_t<!std::is_void_v<Out>, Out> fallback() const {
        return Out(fallback_);
    }

private:
    const char* name_;
    const char* signature_;
    Default fallback_;
};

template <class Fn, class Default>
constexpr HostMethod<Fn, std::decay_t<const Default&>> hostMethod(const char* name,
                                                                  const char* signature,
                                                                  const Default& fallback) {
    return HostMethod<Fn, std::decay_t<const Default&>>(name, signature, fallback);
}

// A row's default must suit its result: kNoResult exactly for void methods,
// otherwise kFailsToCaller or a value of the result type.
template <class Fn, class Default>
struct DefaultSuits;

template <class R, class... P, class Default>
struct DefaultSuits<R(P...), Default> {
    using D = std::decay_t<Default>;
    static constexpr bool value =
        std::is_void_v<R> ? std::is_same_v<D, NoResult>
                          : std::is_same_v<D, FailsToCaller> ||
                                (std::is_same_v<R, std::string> ? std::is_same_v<D, const char*>
                                                                : std::is_same_v<D, R>);
};
