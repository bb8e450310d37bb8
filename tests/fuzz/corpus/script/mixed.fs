function F(s: string): variant;
var a: array[1..3] of integer; d: array of string; y, m, dd: integer;
begin
  a[1] := Ord(#$41) shl 2; SetLength(d, 2); d[1] := s;
  DecodeDate(EncodeDate(2024, 2, 29), y, m, dd);
  with TStringList.Create do begin Add(s); Result := Count + a[1]; Free; end;
  if (s <> '') and not (m in [1..3]) then Exit(FormatDateTime('dd/mm/yyyy', Now));
end;
