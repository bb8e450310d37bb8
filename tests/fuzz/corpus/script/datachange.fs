procedure DataChange(Info: string);
var l: TStringList;
begin
  l := TStringList.Create;
  try
    l.CommaText := Info;
    case l.Count of
      0: raise Exception.Create('vacio');
      1..3: ShowMessage(l[0]);
    else
      l.Values['k'] := UpperCase(l.Text);
    end;
  except
    ShowMessage(ExceptionMessage);
  end;
  l.Free;
end;
