#pragma once
// Handlers of buttons, keys and lists run inside Qt's event delivery, which is not written for
// exceptions passing through it: one that escapes a handler is caught right there and handed to
// the program's error handler (error.log and a dialog), and the window goes on.
#include <exception>
#include <type_traits>
#include <utility>

#include "platform/ExceptionReporter.h"

namespace quillon {

template <class Handler>
auto Guarded(Handler handler) {
    return [handler = std::move(handler)](auto&&... args) {
        try {
            // Qt hands over every argument of the signal; a handler may want none of them.
            if constexpr (std::is_invocable_v<const Handler&, decltype(args)...>)
                handler(std::forward<decltype(args)>(args)...);
            else
                handler();
        } catch (...) {
            ReportException("window handler", std::current_exception());
        }
    };
}

}  // namespace quillon
