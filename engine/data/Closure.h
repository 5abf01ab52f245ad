#pragma once
// A bound function of one signature: an untyped bound argument and a plain function that receives it first.

template <typename Signature> struct Closure;

template <typename... Args> struct Closure<void(Args...)>
{
    using Function = void (*)(void* bound, Args... args);

    void* bound = nullptr;
    Function function = nullptr;

    Closure() = default;
    Closure(void* boundArgument, Function fn) : bound(boundArgument), function(fn) {}

    // Binds a member function of an object: Closure<void(int)>::Bind<&Foo::OnValue>(this).
    template <auto Method, typename T> static Closure Bind(T* object)
    {
        return Closure(object, [](void* self, Args... args) { (static_cast<T*>(self)->*Method)(args...); });
    }

    explicit operator bool() const { return function != nullptr; }

    // A closure without a function does nothing.
    void operator()(Args... args) const
    {
        if (function)
            function(bound, args...);
    }
};
