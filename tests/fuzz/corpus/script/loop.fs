var Total: double;
function F(s: string): string;
var i: integer;
begin
  for i := 1 to 10 do Total := Total + i / 2;
  Result := Format('%.2f', [Total]) + Copy(s, 1, 4);
end;
begin F('x'); end.
