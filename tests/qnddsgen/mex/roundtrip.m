% Every struct of mextypes.idl: three filled samples through ToC, the C++
% samples and FromC come back equal, 64-bit values beyond a double's 2^53
% included.
__mfile_encoding__('gb2312');
p = struct('x', {int32(1), int32(-2)}, 'y', {0.5, 1e300});
samples = struct();
samples.Point = struct('x', {int32(1), int32(2), int32(3)}, 'y', {1.5, -2, 0});
samples.Scalars = struct('o', {uint8(0), uint8(255), uint8(7)}, 'c', uint8(65), 's', {int16(-32768), int16(32767), int16(0)}, ...
  'us', uint16(65535), 'l', {int32(-2147483648), int32(2147483647), int32(0)}, 'ul', uint32(4294967295), ...
  'll', {intmin('int64'), intmax('int64'), int64(9007199254740992) + 1}, ...
  'ull', {intmax('uint64'), uint64(9007199254740992) + 1, uint64(0)}, 'f', {single(1.5), single(-0.25), single(0)}, ...
  'd', {pi, -1e-300, 0}, 'b', {true, false, true}, 'e', {int32(0), int32(1), int32(2)});
samples.Texts = struct('bounded', {'12345678', 'a', 'abc'}, 'unbounded', {repmat('x', 1, 300), 'short', 'z'});
samples.Arrays = struct('one', {int32([1 2 3 4]), int32([0 0 0 0]), int32([-1 5 9 2])}, ...
  'two', {(1:6)', zeros(6, 1), [0.5; 1; 2; 3; 4; 5]}, 'flags', {[true false true], [false false false], [true true true]}, ...
  'colours', {int32([0 2]), int32([1 1]), int32([2 0])}, 'pts', {p, p, p}, ...
  'grid', {[p p]', [p(2) p(2) p(1) p(1)]', [p p(1) p(1)]'}, ...
  'wide', {[intmax('uint64') uint64(9007199254740992) + 1], uint64([0 1]), uint64([7 8])});
samples.Sequences = struct('longs', {int32([1 2 3 4]), zeros(1, 0, 'int32'), int32(7)}, 'doubles', {[1.5 2.5], 3, zeros(1, 0)}, ...
  'chars', {uint8('hello'), zeros(1, 0, 'uint8'), uint8('x')}, 'bools', {[true false], true, false(1, 0)}, ...
  'colours', {int32([2 1 0]), zeros(1, 0, 'int32'), int32(1)}, 'points', {p, p(1), p}, ...
  'bigs', {[intmin('int64') intmax('int64') int64(9007199254740992) + 1], zeros(1, 0, 'int64'), int64(-1)});
samples.Holder = struct('p', {p(1), p(2), p(1)}, 'tag', {'abcd', 'x', 'yz'});
samples.Derived = struct('p', {p(1), p(2), p(1)}, 'tag', {'abcd', 'x', 'yz'}, 'n', {uint32(1), uint32(2), uint32(3)});
samples.Place = struct('where', {p(1), p(2), p(2)}, 'name', {'0123456789abcdef', 'home', 'q'});
names = fieldnames(samples);
for k = 1:numel(names)
  t = names{k};
  s = samples.(t);
  % Octave calls static methods by name only through eval.
  c = eval([t '.' t 'ToC(s)']);
  converted = feval([t 'Mex'], 'c', c);
  back = eval([t '.' t 'FromC(converted)']);
  if ~isequal(back, s)
    disp(s); disp(back);
    error('roundtrip:%s differs', t);
  end
  printf('%s round trip ok\n', t);
end
disp('MEX-OK');
