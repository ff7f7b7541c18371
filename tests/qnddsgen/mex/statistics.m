% The converted Fast DDS statistics types through -l MEX: every MEX file
% loads, and a struct of nested structs and octet arrays round-trips.
__mfile_encoding__('gb2312');
files = dir('*Mex.mex');
if numel(files) ~= 14
  error('statistics: %d MEX files', numel(files));
end
for k = 1:numel(files)
  [~, name] = fileparts(files(k).name);
  if exist(name) ~= 3
    error('statistics: %s does not load', name);
  end
end
guid = struct('guidPrefix', struct('value', uint8(1:12)), 'entityId', struct('value', uint8([0 0 1 193])));
s = struct('writer_guid', {guid, guid}, 'sequence_number', ...
  {struct('high', int32(-1), 'low', uint32(7)), struct('high', int32(2), 'low', uint32(8))});
back = SampleIdentity_s.SampleIdentity_sFromC(SampleIdentity_sMex('c', SampleIdentity_s.SampleIdentity_sToC(s)));
if ~isequal(back, s)
  error('statistics: SampleIdentity_s round trip differs');
end
disp('MEX-OK');
