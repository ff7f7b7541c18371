% Octave has no string class: the class files' text conversion keeps the char row.
function s = string(c)
  s = c;
end
