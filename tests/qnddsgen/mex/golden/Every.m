classdef Every

    methods (Static)
        function typeSupportInst = GetTypeSupport()
            typeSupportInst = EveryMex('t');
        end
    end

    methods (Static)
        % 参数1：由SubTopic函数调用返回的数据读者
        % 参数2：等待时间。单位为ms，需要使用int32强制转换
        % 参数3：数据接收模式。0为同步等待模式，1为异步消息模式。需要使用int32强制转换
        % 在异步消息模式下，会强制处理所有收到的数据。因此，如果处理所收到的数据的速度低于发送的速度，可能会取出过时数据；
        % 在同步等待模式下，每次调用会直接拿到最新数据（可以获取的数据取决于dr qos中history的值），意味着中间有很多数据会丢失。
        function [ret, sample] = Recv(reader, waitms, mode)
            [ret, sample] = EveryMex('r', reader, waitms, mode);
            if ret == 0
                sample = Every.EveryFromC(sample);

            end
        end
    end

    methods (Static)
        function ret = Send(writer, sample)
            sample = Every.EveryToC(sample);

            ret = EveryMex('s', writer, sample);
        end
    end

    methods (Static)
        function ret = Delete(reader)
            ret = EveryMex('d', reader);
        end
    end

    methods (Static)
        function sample = EveryFromC(sample)
            for i = 1:length(sample)
            sample(i).m = sample(i).m';
                % string，需要从char数组转为string
                sample(i).name = string(sample(i).name);
                % string，需要从char数组转为string
                sample(i).text = string(sample(i).text);
                sample(i).inner = Inner.InnerFromC(sample(i).inner);                sample(i).ins = Inner.InnerFromC(sample(i).ins);            sample(i).grid = sample(i).grid';
                sample(i).grid = Inner.InnerFromC(sample(i).grid);                sample(i).inners = Inner.InnerFromC(sample(i).inners);            end
        end
    end
    methods (Static)
        function sample = EveryToC(sample)
            for i = 1:length(sample)
            sample(i).m = sample(i).m';
                if ~ischar(sample(i).name)
                    sample(i).name = char(sample(i).name);
                end
                if ~ischar(sample(i).text)
                    sample(i).text = char(sample(i).text);
                end
                sample(i).inner = Inner.InnerToC(sample(i).inner);                sample(i).ins = Inner.InnerToC(sample(i).ins);            sample(i).grid = sample(i).grid';
                sample(i).grid = Inner.InnerToC(sample(i).grid);                sample(i).inners = Inner.InnerToC(sample(i).inners);                %sequence<char>，需要转换为uint8数组
                if ~isa(sample(i).cs, "uint8")
                    % 先确保转成char数组
                    if ~ischar(sample(i).cs)
                        sample(i).cs = char(sample(i).cs);
                    end
                    % 再转成uint8数组
                    sample(i).cs = uint8(sample(i).cs);
                end
            end
        end
    end
end

