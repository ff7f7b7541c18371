% Refused conversions raise "QNDDS:Mex" errors and leave no block of the
% process pool behind; a string of exactly its bound is accepted.
__mfile_encoding__('gb2312');
p = struct('x', {int32(1), int32(-2)}, 'y', {0.5, 1e300});
text = struct('bounded', {'12345678', 'ok'}, 'unbounded', {repmat('u', 1, 400), 'v'});
seqs = struct('longs', {int32([1 2]), int32([1 2 3 4])}, 'doubles', [1 2], 'chars', uint8('ab'), ...
  'bools', true, 'colours', int32(1), 'points', p, 'bigs', int64(5));
scalars = struct('o', uint8(1), 'c', uint8(2), 's', int16(3), 'us', uint16(4), 'l', int32(5), 'ul', uint32(6), ...
  'll', int64(7), 'ull', uint64(8), 'f', single(9), 'd', 10, 'b', true, 'e', int32(1));
arrays = struct('one', int32([1 2 3 4]), 'two', zeros(6, 1), 'flags', [true false true], 'colours', int32([0 1]), 'pts', p, 'grid', [p p]', ...
  'wide', uint64([1 2]));
derived = struct('p', p(1), 'tag', 'abcd', 'n', uint32(1));
% Type, valid samples, field to break in the last sample, its bad value, expected message.
cases = {
  'Texts', text, 'bounded', '123456789', 'bounded length exceed bound 8.'
  'Texts', text, 'unbounded', 5, 'unbounded must be unbounded vector.'
  'Sequences', seqs, 'longs', int32(1:5), 'longs length exceed bound 4.'
  'Sequences', seqs, 'points', [p p(1)], 'points length exceed bound 2.'
  'Sequences', seqs, 'doubles', int32([1 2]), 'doubles must be Double vector.'
  'Scalars', scalars, 'l', 'x', 'Scalars.l must be a Int32 scalar.'
  'Scalars', scalars, 'll', 7, 'Scalars.ll must be a Int64 scalar.'
  'Scalars', scalars, 'b', 1, 'Scalars.b must be a Logical scalar.'
  'Arrays', arrays, 'one', [1 2 3 4], 'one must be 4 elements Int32 vector.'
  'Arrays', arrays, 'wide', int64([1 2]), 'wide must be 2 elements Uint64 vector.'
  'Derived', derived, 'tag', 'abcde', 'tag length exceed bound 4.'
};
for k = 1:rows(cases)
  [t, s, field, bad, expected] = cases{k, :};
  gw = str2func([t 'Mex']);
  if numel(s) == 1
    s = [s s];
  end
  % The valid samples are accepted, a string of exactly its bound included.
  before = gw('a');
  [converted, held] = gw('c', s);
  back = eval([t '.' t 'FromC(converted)']);
  if ~isequal(back, s) || (strcmp(t, 'Texts') && held < before + 4)
    error('refusals:%s valid samples differ or were not counted (%d blocks)', t, held - before);
  end
  s(end).(field) = bad;
  try
    gw('c', s);
    error('refusals:%s.%s accepted', t, field);
  catch err
    if ~strcmp(err.identifier, 'QNDDS:Mex') || isempty(strfind(err.message, expected))
      error('refusals:%s.%s gave "%s" (%s)', t, field, err.message, err.identifier);
    end
  end
  after = gw('a');
  if after ~= before
    error('refusals:%s.%s left %d blocks', t, field, after - before);
  end
  printf('%s.%s refused\n', t, field);
end
disp('MEX-OK');
