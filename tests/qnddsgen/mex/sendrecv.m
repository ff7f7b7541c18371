% Send through a writer and Recv from a reader of the same topic, per type,
% in one process; Recv with nothing to read gives the no-data result within
% its wait. The domain comes from the environment (MEX_TEST_DOMAIN).
__mfile_encoding__('gb2312');
domain = str2double(getenv('MEX_TEST_DOMAIN'));
p = struct('x', {int32(1), int32(-2)}, 'y', {0.5, 1e300});
samples = struct();
samples.Scalars = struct('o', uint8(9), 'c', uint8(65), 's', int16(-3), 'us', uint16(3), 'l', int32(-7), ...
  'ul', uint32(7), 'll', intmin('int64'), 'ull', intmax('uint64'), 'f', single(0.5), 'd', pi, 'b', true, 'e', int32(2));
samples.Texts = struct('bounded', '12345678', 'unbounded', repmat('y', 1, 300));
samples.Arrays = struct('one', int32([1 2 3 4]), 'two', (1:6)', 'flags', [true false true], ...
  'colours', int32([0 2]), 'pts', p, 'grid', [p(2) p p(1)]', 'wide', [intmax('uint64') uint64(9007199254740992) + 1]);
samples.Sequences = struct('longs', int32([4 3 2 1]), 'doubles', [1.5 2.5 3.5], 'chars', uint8('hello'), ...
  'bools', [true false], 'colours', int32([2 1]), 'points', p, 'bigs', [int64(-5) int64(9007199254740992) + 1]);
samples.Derived = struct('p', p(2), 'tag', 'abcd', 'n', uint32(42));
samples.Place = struct('where', p(1), 'name', 'somewhere');
names = fieldnames(samples);
noData = 11;
for k = 1:numel(names)
  t = names{k};
  gw = str2func([t 'Mex']);
  ts = eval([t '.GetTypeSupport()']);
  if ~isa(ts, 'uint64') || ts == 0
    error('sendrecv:%s has no type support', t);
  end
  dp = gw('p', domain);
  writer = gw('w', dp, ['Mex' t]);
  reader = gw('R', dp, ['Mex' t]);
  started = tic;
  [ret, ~] = eval([t '.Recv(reader, int32(300), int32(0))']);
  waited = toc(started);
  if ret ~= noData || waited < 0.25 || waited > 5
    error('sendrecv:%s empty Recv gave %d after %.2f s', t, ret, waited);
  end
  s = samples.(t);
  ret = eval([t '.Send(writer, s)']);
  if ret ~= 0
    error('sendrecv:%s Send gave %d', t, ret);
  end
  [ret, got] = eval([t '.Recv(reader, int32(10000), int32(0))']);
  if ret ~= 0 || ~isequal(got, s)
    disp(s); disp(got);
    error('sendrecv:%s Recv gave %d', t, ret);
  end
  if eval([t '.Delete(reader)']) ~= 0 || gw('x', dp) ~= 0
    error('sendrecv:%s entities not deleted', t);
  end
  printf('%s sent and received\n', t);
end
disp('MEX-OK');
