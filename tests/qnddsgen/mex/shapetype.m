% The outside corpus type ShapeType through -l MEX: three samples round-trip.
__mfile_encoding__('gb2312');
s = struct('color', {'RED', 'BLUE', repmat('G', 1, 128)}, 'x', {int32(1), int32(-20), int32(300)}, ...
  'y', {int32(4), int32(5), int32(6)}, 'shapesize', {int32(30), int32(1), int32(0)});
back = ShapeType.ShapeTypeFromC(ShapeTypeMex('c', ShapeType.ShapeTypeToC(s)));
if ~isequal(back, s)
  error('ShapeType round trip differs');
end
disp('MEX-OK');
