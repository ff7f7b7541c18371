#pragma once
// Statement pieces shared by the C# type support emitters.
#include <string>

#include "CodeWriter.h"

namespace cstext {

// "{", the message, "return <code>;", "}".
inline void fail(CodeWriter& w, const std::string& message, int code)
{
    w.line("{");
    ++w.level;
    w.line("Console.WriteLine(\"" + message + "\");");
    w.line("return " + std::to_string(code) + ";");
    w.dedent();
    w.line("}");
}

// A block, with its head line when there is one.
inline void open(CodeWriter& w, const std::string& head)
{
    if (!head.empty())
        w.line(head);
    w.line("{");
    ++w.level;
}

inline void close(CodeWriter& w)
{
    w.dedent();
    w.line("}");
}

// `body` inside the nesting level just taken, given back however it ends.
template <typename Body>
void inLevel(CodeWriter& w, Body body)
{
    open(w, "try");
    body();
    close(w);
    open(w, "finally");
    w.line("SampleNesting.leave();");
    close(w);
}

}  // namespace cstext
