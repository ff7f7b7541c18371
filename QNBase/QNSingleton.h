#pragma once
// Base of the process-wide single objects. T derives from CSingleton<T> and
// has a public constructor taking a Token, which only CSingleton<T> and T can
// make; the object is created on first use and never destroyed.

namespace base {

template <typename T>
class CSingleton {
public:
    static T& getInstance()
    {
        // Thread-safe one-time creation; a throwing constructor leaves it
        // unset and the next call tries again.
        static T* instance = new T(Token());
        return *instance;
    }

    CSingleton(const CSingleton&) = delete;
    CSingleton& operator=(const CSingleton&) = delete;

protected:
    // Explicit so that nobody outside can build one from `{}`.
    struct Token {
        explicit Token() = default;
    };

    CSingleton() {}
    ~CSingleton() {}
};

}  // namespace base
